// The OpenGL 3.3 core back end of the forward renderer. Geometry is
// uploaded once per primitive name (every "box" shares one buffer) or per
// mesh with its own vertices; textures once per picture.
#include <epoxy/gl.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/log/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderList.h"
#include "engine/render/Renderer.h"

namespace qw::engine {

namespace {

// For a model matrix of rotation R times scale S, the squared inverse turns R*S into R*S^-1, which
// keeps normals perpendicular to stretched faces. With scale (2,1,1) a normal (1,1,0) becomes
// (0.5,1,0) before the rotation. The length is not kept, so the fragment shader normalizes.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uInvScale;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  // Rotation and scale only: normals take the inverse scale.
  vNormal = mat3(uModel) * (aNormal * uInvScale * uInvScale);
  vUv = aUv;
  gl_Position = uViewProj * w;
}
)";

// uSunDir points the way the light travels, hence the minus in the dot product. The fog factor is
// 1 for no fog and 0 for full fog: with a range of 10 to 30, distance 20 gives (30-20)/20 = 0.5.
// The floor of 0.001 avoids dividing by zero when both ends are equal. Light and fog change only
// the colour, never alpha.
const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform int uHasTex;
uniform int uLit;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform vec3 uCamPos;
out vec4 fragColor;
void main() {
  vec4 c = uColor;
  if (uHasTex != 0) c *= texture(uTex, vUv);
  if (uLit != 0) {
    vec3 n = normalize(vNormal);
    float d = max(dot(n, -uSunDir), 0.0);
    c.rgb *= uAmbient + uSunColor * d;
  }
  if (uFog != 0) {
    float dist = length(vWorld - uCamPos);
    float f = clamp((uFogRange.y - dist) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    c.rgb = mix(uFogColor, c.rgb, f);
  }
  fragColor = c;
}
)";

// Builds one triangle from the vertex number alone: 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3),
// which covers the whole screen without a vertex buffer. The view direction is the far point minus
// the near point under each corner, both taken back to world space and divided by w.
const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The square root makes the top colour take over quickly above the horizon: a height of 0.25 is
// already mixed half and half. Directions below the horizon clamp to 0 and show the plain horizon
// colour.
const char* kSkyFragment = R"(#version 330 core
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
  float up = clamp(normalize(vDir).y, 0.0, 1.0);
  fragColor = vec4(mix(uHorizon, uTop, sqrt(up)), 1.0);
}
)";

// Returns the shader name even when compiling fails; the failure is logged here, and the link that
// follows then fails and logs as well.
GLuint Compile(GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error("[GFX] Shader does not compile: {0}", log);
  }
  return s;
}

GLuint Link(const char* vs, const char* fs) {
  GLuint p = glCreateProgram();
  GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is only marked for deletion and goes when the program does, so the program
  // alone has to be kept.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error("[GFX] Shader program does not link: {0}", log);
  }
  return p;
}

// Plain OpenGL names without ownership: a copy refers to the same buffers, and Release must be
// called once for each upload. The count is of indices, not vertices.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;
};

// Interleaves eight floats per vertex: position, normal, uv, at byte offsets 0, 12 and 24 with a
// stride of 32. Normals and uvs are indexed by position number, so the geometry must supply one of
// each per position. The attribute numbers match the layout locations in the mesh vertex shader.
GpuMesh Upload(const MeshGeometry& g) {
  GpuMesh m;
  std::vector<float> v;
  v.reserve(g.positions.size() * 8);
  for (size_t i = 0; i < g.positions.size(); ++i) {
    v.insert(v.end(), {g.positions[i].x, g.positions[i].y, g.positions[i].z, g.normals[i].x,
                       g.normals[i].y, g.normals[i].z, g.uvs[i].x, g.uvs[i].y});
  }
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &m.ebo);
  // The index buffer binding is recorded in the bound vertex array, so the array must be bound
  // before this and unbound before anything else binds an index buffer.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indices.size() * 4),
               g.indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(6 * sizeof(float)));
  glBindVertexArray(0);
  m.count = static_cast<GLsizei>(g.indices.size());
  return m;
}

// The bound read buffer's pixels, top row first: opaque for a window's
// frame; a picture drawn into a target keeps the alpha it was cleared and
// drawn with (thumbnails on a clear background).
Picture ReadPixels(int width, int height, bool keepAlpha = false) {
  Picture p;
  p.width = width;
  p.height = height;
  p.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  std::vector<uint8_t> rows(p.rgba.size());
  // Rows are packed without padding, which the stride below relies on.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // OpenGL's first row is the bottom one.
  const size_t stride = static_cast<size_t>(width) * 4;
  // With a height of 3, output row 0 comes from row 2 as read, row 1 from row 1 and row 2 from row
  // 0.
  for (int y = 0; y < height; ++y)
    std::copy_n(rows.data() + static_cast<size_t>(height - 1 - y) * stride, stride,
                p.rgba.data() + static_cast<size_t>(y) * stride);
  if (!keepAlpha)
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
  return p;
}

// Rounds a request up to the next format: 16 or less gives 16 bits, 17 to 24 gives 24, and more
// gives 32-bit float. Zero also yields a 16-bit buffer, so a caller that wants no depth must not
// ask.
GLenum DepthFormat(int bits) {
  if (bits <= 16) return GL_DEPTH_COMPONENT16;
  if (bits <= 24) return GL_DEPTH_COMPONENT24;
  return GL_DEPTH_COMPONENT32F;
}

// Leaves the names in the struct, so callers drop the entry or overwrite it afterwards.
void Release(GpuMesh& m) {
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ebo);
  glDeleteVertexArrays(1, &m.vao);
}

// Draws scenes and caches the graphics copies of meshes, textures and live targets. Construction,
// drawing and destruction all issue OpenGL calls, so the same context (or one sharing its objects)
// has to be current for each.
class GlRenderer final : public SceneRenderer {
 public:
  GlRenderer() {
    mesh_ = Link(kMeshVertex, kMeshFragment);
    sky_ = Link(kSkyVertex, kSkyFragment);
    // A uniform the linker removed reports -1, and setting location -1 is silently ignored, so no
    // lookup is checked.
    meshU_.ambient = glGetUniformLocation(mesh_, "uAmbient");
    meshU_.camPos = glGetUniformLocation(mesh_, "uCamPos");
    meshU_.color = glGetUniformLocation(mesh_, "uColor");
    meshU_.fog = glGetUniformLocation(mesh_, "uFog");
    meshU_.fogColor = glGetUniformLocation(mesh_, "uFogColor");
    meshU_.fogRange = glGetUniformLocation(mesh_, "uFogRange");
    meshU_.hasTex = glGetUniformLocation(mesh_, "uHasTex");
    meshU_.invScale = glGetUniformLocation(mesh_, "uInvScale");
    meshU_.lit = glGetUniformLocation(mesh_, "uLit");
    meshU_.model = glGetUniformLocation(mesh_, "uModel");
    meshU_.sunColor = glGetUniformLocation(mesh_, "uSunColor");
    meshU_.sunDir = glGetUniformLocation(mesh_, "uSunDir");
    meshU_.tex = glGetUniformLocation(mesh_, "uTex");
    meshU_.viewProj = glGetUniformLocation(mesh_, "uViewProj");
    skyU_.horizon = glGetUniformLocation(sky_, "uHorizon");
    skyU_.invViewProj = glGetUniformLocation(sky_, "uInvViewProj");
    skyU_.top = glGetUniformLocation(sky_, "uTop");
    // The core profile refuses to draw without a bound vertex array, even for the sky, which reads
    // no attributes.
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    // Lines supply positions only, so normal and uv come from these constant values. They belong
    // to the context, not to the vertex array, and apply while the arrays for attributes 1 and 2
    // are disabled.
    glVertexAttrib3f(1, 0, 1, 0);
    glVertexAttrib2f(2, 0, 0);
    glBindVertexArray(0);
  }
  ~GlRenderer() override {
    for (auto& [k, m] : primitives_) Release(m);
    for (auto& [k, e] : meshes_) Release(e.gpu);
    for (auto& [k, e] : textures_) glDeleteTextures(1, &e.id);
    for (auto& [k, t] : live_) DropTarget(t);
    glDeleteBuffers(1, &lineVbo_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteProgram(mesh_);
    glDeleteProgram(sky_);
  }

  // Draws into whichever framebuffer is bound, in a fixed order: clear, sky, opaque meshes,
  // transparent meshes, lines. RenderToTexture and RenderToLiveTexture bind their own target and
  // then come through here.
  FrameStats Render(const Scene& scene, const Camera& camera, int width, int height,
                    const RenderSettings& rs) override {
    FrameStats stats;
    glViewport(0, 0, width, height);
    const bool overdraw = camera.replacementShader == Camera::Replacement::Overdraw;
    if (overdraw) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clearFlags == Camera::ClearFlags::DepthOnly) {
      // Keeps the colours already drawn, so this camera's picture lands on top of an earlier one.
      glClear(GL_DEPTH_BUFFER_BIT);
    } else {
      const Color& bg = camera.clearFlags == Camera::ClearFlags::SolidColor ? camera.backgroundColor
                                                                            : rs.skyHorizonColor;
      // A window's frame is cleared opaque; only a picture that will be read back with its alpha
      // takes the background's.
      glClearColor(bg.r, bg.g, bg.b, intoTarget_ ? bg.a : 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    const Transform& ct = *camera.transform();
    const Matrix4 viewProj = ViewProjection(camera, width, height);

    if (!overdraw && camera.clearFlags == Camera::ClearFlags::Skybox) DrawSky(viewProj, rs);

    // DrawSky leaves the depth test off and its own program in use, so both are set again here.
    // Uniform calls act on the current program, which is why the mesh program is chosen before
    // SetFrameUniforms.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glUseProgram(mesh_);
    SetFrameUniforms(viewProj, ct.position(), rs);
    std::vector<DrawItem> items = CollectDrawList(scene, camera, width, height);
    Vector3 eye = ct.position();
    // Relies on CollectDrawList putting opaque items ahead of transparent ones: everything from
    // the first transparent item on is sorted. Blending needs the far ones first, so distances 3,
    // 9 and 5 are drawn as 9, 5, 3.
    auto firstTransparent =
        std::find_if(items.begin(), items.end(), [](const DrawItem& d) { return d.transparent; });
    std::sort(firstTransparent, items.end(), [eye](const DrawItem& a, const DrawItem& b) {
      return Vector3::Distance(a.position, eye) > Vector3::Distance(b.position, eye);
    });
    for (const DrawItem& d : items) {
      const GpuMesh* g = MeshFor(d.renderer->filter()->sharedMesh);
      if (!g || g->count == 0) continue;
      if (overdraw) {
        // Every layer has to count, hidden ones too, so depth testing is off and colours are
        // summed. Each layer adds 0.1 of red, so about ten of them reach full red.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
      } else if (d.transparent) {
        glEnable(GL_BLEND);
        // Colour blends over what is there; coverage only adds to it.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces are tested against the depth buffer but do not write to it, so they
        // cannot hide what is drawn after them.
        glDepthMask(GL_FALSE);
      }
      glUniformMatrix4fv(meshU_.model, 1, GL_FALSE, d.model.m.data());
      // Feeds the normal correction in the vertex shader. A flattened axis with scale 0 gets 0
      // instead of a division by zero; scale 2 gets 0.5.
      Vector3 inv{d.scale.x != 0 ? 1 / d.scale.x : 0, d.scale.y != 0 ? 1 / d.scale.y : 0,
                  d.scale.z != 0 ? 1 / d.scale.z : 0};
      glUniform3f(meshU_.invScale, inv.x, inv.y, inv.z);
      if (overdraw)
        glUniform4f(meshU_.color, 0.1f, 0.04f, 0.02f, 1);
      else
        glUniform4f(meshU_.color, d.color.r, d.color.g, d.color.b, d.color.a);
      glUniform1i(meshU_.lit, d.lit && !overdraw ? 1 : 0);
      // Fog is decided per item and overwrites the frame's value, which is why it is set again
      // before the lines are drawn.
      glUniform1i(meshU_.fog, rs.fog && d.fog && !overdraw ? 1 : 0);
      // TextureFor may upload and so change the bound texture; it therefore runs before the
      // binding below. Name 0 means no texture, and the shader then skips sampling.
      GLuint tex = d.texture && !overdraw ? TextureFor(*d.renderer) : 0;
      glUniform1i(meshU_.hasTex, tex ? 1 : 0);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, tex);
      glBindVertexArray(g->vao);
      glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
      if (overdraw) {
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
      } else if (d.transparent) {
        glDisable(GL_BLEND);
        // The depth mask also governs glClear, so leaving it off would stop the next frame from
        // clearing its depth buffer.
        glDepthMask(GL_TRUE);
      }
      ++stats.meshes;
      stats.triangles += g->count / 3;
    }
    glUniform1i(meshU_.fog, rs.fog ? 1 : 0);
    stats.lines = DrawLines(scene, camera.cullingMask);
    glBindVertexArray(0);
    glUseProgram(0);
    // Runs after the last draw, when no pointer from MeshFor is in use any more.
    Sweep();
    return stats;
  }

  // Into a frame buffer of its own, made and dropped per call: a target is
  // drawn once, so nothing is kept on the graphics side.
  FrameStats RenderToTexture(const Scene& scene, const Camera& camera, RenderTexture& target,
                             const RenderSettings& rs) override {
    const int w = target.width(), h = target.height();
    // The caller's framebuffer is remembered and bound again at the end, since it need not be
    // number 0.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0, buffers[2] = {0, 0};
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(2, buffers);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, DepthFormat(target.depthBits()), w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    FrameStats stats;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
      // Tells Render to clear with the camera's own alpha, which ReadPixels then keeps for the
      // picture.
      intoTarget_ = true;
      stats = Render(scene, camera, w, h, rs);
      intoTarget_ = false;
      // The read buffer is a setting of the bound framebuffer, so this selects the target's colour
      // without touching the window's.
      glReadBuffer(GL_COLOR_ATTACHMENT0);
      target.texture->SetPicture(ReadPixels(w, h, true));
    } else {
      Log::Error("[GFX] A {0}x{1} render target cannot be made", w, h);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(2, buffers);
    return stats;
  }

  // Returns a texture name that stays on the graphics side, or 0 when the target has no size, no
  // texture or cannot be made. The renderer keeps ownership: the name is deleted when the size
  // changes or the source texture expires, so callers should take it anew from each call.
  unsigned RenderToLiveTexture(const Scene& scene, const Camera& camera, RenderTexture& target,
                               const RenderSettings& rs) override {
    const int w = target.width(), h = target.height();
    if (w <= 0 || h <= 0 || !target.texture) return 0;
    // Taken before a new target binds its own.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    LiveTarget& t = live_[target.texture.get()];
    // A fresh entry has an empty source and so always enters here. An old entry enters when its
    // size changed, or when its texture died and a new one was given the same address.
    if (t.source.lock() != target.texture || t.width != w || t.height != h) {
      DropTarget(t);
      t.source = target.texture;
      t.width = w;
      t.height = h;
      glGenTextures(1, &t.color);
      glBindTexture(GL_TEXTURE_2D, t.color);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      // There is only one level of detail; the default minifying filter expects mipmaps, and the
      // texture would count as incomplete without them.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glBindTexture(GL_TEXTURE_2D, 0);
      glGenFramebuffers(1, &t.fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
      // With 0 depth bits nothing is attached, and OpenGL then lets every fragment pass the depth
      // test, so later draws cover earlier ones.
      if (target.depthBits() > 0) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, DepthFormat(target.depthBits()), w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
      }
      // The result is stored, so a target that cannot be made is logged once and not tried again
      // until its texture or size changes.
      t.complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
      if (!t.complete) Log::Error("[GFX] A {0}x{1} render target cannot be made", w, h);
    }
    if (!t.complete) {
      // Building the target may have left its framebuffer bound, so the failure path must restore
      // the previous one as well.
      glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
      return 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    Render(scene, camera, w, h, rs);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // The entry outlives the Sweep inside Render: target still holds the texture, and erasing
    // other map entries leaves this reference valid.
    return t.color;
  }

 private:
  // The weak pointer does not keep the mesh alive. It shows that the mesh is gone, or that a
  // different one now sits at the address used as the key.
  struct MeshEntry {
    std::weak_ptr<Mesh> source;
    GpuMesh gpu;
    uint32_t version = 0;
  };
  struct TextureEntry {
    std::weak_ptr<Texture> source;
    GLuint id = 0;
    uint64_t version = 0;
  };
  // Zero means not made; depth stays 0 for a target without a depth buffer.
  struct LiveTarget {
    std::weak_ptr<Texture> source;
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    bool complete = false;
  };
  // Works on a fresh entry, where all names are 0, and may be called twice because it zeroes them.
  static void DropTarget(LiveTarget& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t.fbo = t.color = t.depth = 0;
    t.complete = false;
  }

  // Needs the mesh program in use. Sets what stays the same for the whole frame; model, colour,
  // lighting and texture flags follow per item.
  void SetFrameUniforms(const Matrix4& viewProj, Vector3 eye, const RenderSettings& rs) {
    glUniformMatrix4fv(meshU_.viewProj, 1, GL_FALSE, viewProj.m.data());
    Vector3 sun = rs.sunDirection.Normalized();
    glUniform3f(meshU_.sunDir, sun.x, sun.y, sun.z);
    glUniform3f(meshU_.sunColor, rs.sunColor.r * rs.sunIntensity, rs.sunColor.g * rs.sunIntensity,
                rs.sunColor.b * rs.sunIntensity);
    glUniform3f(meshU_.ambient, rs.ambientColor.r, rs.ambientColor.g, rs.ambientColor.b);
    glUniform1i(meshU_.fog, rs.fog ? 1 : 0);
    glUniform3f(meshU_.fogColor, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
    glUniform2f(meshU_.fogRange, rs.fogStartDistance, rs.fogEndDistance);
    glUniform3f(meshU_.camPos, eye.x, eye.y, eye.z);
    // Points the sampler at texture unit 0, the unit Render activates before binding.
    glUniform1i(meshU_.tex, 0);
  }

  void DrawSky(const Matrix4& viewProj, const RenderSettings& rs) {
    // With the test off nothing is written to depth either, so the sky can never hide a mesh drawn
    // after it.
    glDisable(GL_DEPTH_TEST);
    glUseProgram(sky_);
    Matrix4 inv = viewProj.Inverse();
    glUniformMatrix4fv(skyU_.invViewProj, 1, GL_FALSE, inv.m.data());
    const Color& top = rs.skyTopColor;
    // Under fog the horizon takes the fog colour, so meshes that fade out in the distance blend
    // into the sky behind them.
    const Color& hz = rs.fog ? rs.fogColor : rs.skyHorizonColor;
    glUniform3f(skyU_.top, top.r, top.g, top.b);
    glUniform3f(skyU_.horizon, hz.r, hz.g, hz.b);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }

  // Line strips, unlit, after the meshes so they show over coplanar faces.
  int DrawLines(const Scene& scene, int cullingMask) {
    int segments = 0;
    glBindVertexArray(lineVao_);
    // The array buffer binding is not part of the vertex array, and a mesh upload during this
    // frame may have changed it; glBufferData below writes to whatever is bound.
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    // The last mesh drawn left its own values in these uniforms, so lines reset them.
    glUniform1i(meshU_.lit, 0);
    glUniform1i(meshU_.hasTex, 0);
    glUniform3f(meshU_.invScale, 1, 1, 1);
    for (const LineRenderer* l : RenderList::Of(scene).lines()) {
      if (!DrawsLine(*l, cullingMask)) continue;
      Matrix4 model = l->useWorldSpace
                          ? Matrix4{}
                          : Matrix4::TRS(l->transform()->position(), l->transform()->rotation(),
                                         l->transform()->lossyScale());
      glUniformMatrix4fv(meshU_.model, 1, GL_FALSE, model.m.data());
      glUniform4f(meshU_.color, l->color.r, l->color.g, l->color.b, l->color.a);
      // Each line replaces the buffer's whole store, which does not disturb draws already issued
      // from the former contents.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(l->positions.size() * sizeof(Vector3)),
                   l->positions.data(), GL_STREAM_DRAW);
      auto n = static_cast<GLsizei>(l->positions.size());
      if (l->segments) {
        glDrawArrays(GL_LINES, 0, n);
        // Separate pairs give half as many segments as points: 6 points make 3. A strip of 4
        // points makes 3, and a loop of 4 makes 4, since it also joins the last point to the
        // first.
        segments += n / 2;
        continue;
      }
      glDrawArrays(l->loop ? GL_LINE_LOOP : GL_LINE_STRIP, 0, n);
      segments += n - (l->loop ? 0 : 1);
    }
    return segments;
  }

  // Meshes without vertices of their own are primitives, shared by name and kept until the
  // renderer is destroyed. Others are cached by address. The returned pointer survives later
  // insertions, as unordered_map does not move its elements, but not the removal of its entry.
  const GpuMesh* MeshFor(const std::shared_ptr<Mesh>& mesh) {
    if (mesh->vertices.empty()) {
      auto it = primitives_.find(mesh->name);
      if (it == primitives_.end())
        it = primitives_.emplace(mesh->name, Upload(GeometryOf(*mesh))).first;
      return &it->second;
    }
    auto it = meshes_.find(mesh.get());
    // Uploads again when the version moved on, or when the mesh that owned this address is gone
    // and another took its place.
    if (it != meshes_.end() &&
        (it->second.source.lock() != mesh || it->second.version != mesh->version)) {
      Release(it->second.gpu);
      meshes_.erase(it);
      it = meshes_.end();
    }
    if (it == meshes_.end())
      it = meshes_.emplace(mesh.get(), MeshEntry{mesh, Upload(GeometryOf(*mesh)), mesh->version})
               .first;
    return &it->second.gpu;
  }

  // Reads the first material without checking that there is one, so it is called only for items
  // that report a texture. Leaves a texture bound only when it uploads; the caller binds the
  // result itself.
  GLuint TextureFor(const MeshRenderer& r) {
    const std::shared_ptr<Texture>& tex = r.sharedMaterials[0]->mainTexture;
    auto it = textures_.find(tex.get());
    // The address now belongs to a different texture, so the old one's name is deleted and not
    // reused for it.
    if (it != textures_.end() && it->second.source.lock() != tex) {
      glDeleteTextures(1, &it->second.id);
      textures_.erase(it);
      it = textures_.end();
    }
    if (it != textures_.end() && it->second.version == tex->version()) return it->second.id;
    // New, or its pixels changed since (a video's pictures).
    GLuint id = 0;
    if (it != textures_.end()) {
      // Changed pixels go into the existing name, which saves making a new texture for every
      // picture of a video.
      id = it->second.id;
    } else {
      glGenTextures(1, &id);
      it = textures_.emplace(tex.get(), TextureEntry{tex, id}).first;
    }
    it->second.version = tex->version();
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Pictures run from the top row, GL's textures from the bottom one (v 0
    // is a mesh's lower edge): upload the rows the other way round.
    const Picture& pic = tex->picture();
    // Clamping comes before the conversion, because a negative size would turn into a huge
    // unsigned one.
    const size_t row = static_cast<size_t>(std::max(pic.width, 0)) * 4;
    const auto rows = static_cast<size_t>(std::max(pic.height, 0));
    flipped_.resize(row * rows);
    if (pic.rgba.size() >= row * rows)
      for (size_t y = 0; y < rows; ++y)
        std::copy_n(pic.rgba.data() + y * row, row, flipped_.data() + (rows - 1 - y) * row);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, flipped_.data());
    // The minifying filter reads the smaller levels, so they are rebuilt after each upload or
    // distant surfaces would show the former picture.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return id;
  }

  // Drops the buffers of meshes and pictures that no longer exist.
  void Sweep() {
    // In each loop the OpenGL names are deleted before the entry goes, since the entry holds the
    // only record of them; erase then returns the next valid position. Primitives have no source
    // to expire and are not swept.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
      if (it->second.source.expired()) {
        Release(it->second.gpu);
        it = meshes_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
      if (it->second.source.expired()) {
        glDeleteTextures(1, &it->second.id);
        it = textures_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = live_.begin(); it != live_.end();) {
      if (it->second.source.expired()) {
        DropTarget(it->second);
        it = live_.erase(it);
      } else {
        ++it;
      }
    }
  }

  GLuint mesh_ = 0, sky_ = 0, emptyVao_ = 0, lineVao_ = 0, lineVbo_ = 0;
  // Drawing into a render target, whose clear keeps the camera's alpha.
  bool intoTarget_ = false;
  // Uniform locations, resolved once when the programs are linked.
  struct MeshUniforms {
    GLint ambient, camPos, color, fog, fogColor, fogRange, hasTex, invScale, lit, model, sunColor,
        sunDir, tex, viewProj;
  } meshU_{};
  struct SkyUniforms {
    GLint horizon, invViewProj, top;
  } skyU_{};
  std::unordered_map<std::string, GpuMesh> primitives_;
  // The raw pointers in these maps serve as keys only and are never followed, since the object may
  // be gone; the weak pointer in each entry decides whether it still counts.
  std::unordered_map<const Mesh*, MeshEntry> meshes_;
  std::unordered_map<const Texture*, TextureEntry> textures_;
  std::unordered_map<const Texture*, LiveTarget> live_;
  std::vector<uint8_t> flipped_;  // one upload's rows, kept for the next
};

}  // namespace

// The constructor compiles shaders at once, so a context must already be current.
std::unique_ptr<SceneRenderer> CreateGlRenderer() { return std::make_unique<GlRenderer>(); }

Picture ReadFrame(int width, int height) {
  // GL_BACK names the window's back buffer, so the default framebuffer has to be bound, and the
  // call belongs before the buffers are swapped, after which its contents are undefined.
  glReadBuffer(GL_BACK);
  return ReadPixels(width, height);
}

}  // namespace qw::engine
