// The window, renderer, interface, input and sound back ends: the headless
// ones directly, the real window under a private Xvfb with Mesa's software
// OpenGL, its frame read back, saved as a picture and checked by pixel.
#include <gtest/gtest.h>
#include <imgui.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/Audio.h"
#include "engine/audio/VoiceCodec.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Gui.h"
#include "engine/gfx/Input.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "tests/support/Xvfb.h"

namespace qw::engine {
namespace {

// Channels run from 0 to 255 but are held as int, so colour differences may go negative and a
// failed check prints numbers, not characters.
struct Rgb {
  int r, g, b;
};

// Rows lie one after another at four bytes a pixel, alpha last and dropped. In a picture 320 wide,
// (90, 125) starts at byte (125 * 320 + 90) * 4 = 160360. Row 0 is the top one. Nothing checks the
// range, so x and y must lie inside the picture.
Rgb PixelAt(const Picture& p, int x, int y) {
  const uint8_t* px = p.rgba.data() + (static_cast<size_t>(y) * p.width + x) * 4;
  return {px[0], px[1], px[2]};
}

// The mesh gets a name and no vertices of its own, so what is drawn depends on the renderer
// knowing that name. An alpha below 1 in the colour puts the shape among the transparent draws.
// The object is returned so that a test can deactivate it, switch off its renderer or move it to
// another layer.
GameObject* AddShape(Scene& scene, const std::string& mesh, Vector3 pos, Vector3 scale, Color c,
                     const Shader* shader = nullptr) {
  GameObject* o = scene.CreateObject(mesh);
  o->transform()->SetLocalPosition(pos);
  o->transform()->SetLocalScale(scale);
  o->AddComponent<MeshFilter>()->sharedMesh = std::make_shared<Mesh>(mesh);
  auto material = std::make_shared<Material>(mesh, shader);
  material->color = c;
  o->AddComponent<MeshRenderer>()->sharedMaterials.push_back(material);
  return o;
}

// The ground, a building in front of the camera and a line on the ground.
Camera* BuildStreet(Scene& scene) {
  // A slab 1 m thick centred at y = -0.5 has its top at y = 0, the level the other shapes stand on
  // or above. The tests count on exactly three meshes and one line from this scene, and on pixels
  // at fixed places, so a shape added or moved here changes their numbers.
  AddShape(scene, "box", {0, -0.5f, 10}, {80, 1, 80}, {0.29f, 0.48f, 0.23f, 1});
  AddShape(scene, "box", {0, 3, 10}, {4, 6, 4}, {0.66f, 0.62f, 0.57f, 1});
  AddShape(scene, "sphere", {-4, 1, 6}, {1.5f, 1.5f, 1.5f}, {0.8f, 0.2f, 0.2f, 1});
  auto* line = scene.CreateObject("Line")->AddComponent<LineRenderer>();
  // Raised 5 cm, because a line level with the slab's top would compete with it in the depth test.
  line->positions = {{-3, 0.05f, 4}, {3, 0.05f, 4}};
  line->color = {1, 1, 0, 1};
  GameObject* cam = scene.CreateObject("Camera");
  cam->transform()->SetLocalPosition({0, 2, -6});
  // A positive turn about x tips the view down: 3 degrees here, 90 for the camera that looks
  // straight down in TopDown.
  cam->transform()->SetLocalRotation(Quaternion::Euler(3, 0, 0));
  return cam->AddComponent<Camera>();
}

TEST(Primitives, EachUnitShapeFillsTheBoxTheTemplatesGiveIt) {
  struct Case {
    const char* name;
    Vector3 size;
  } cases[] = {{"box", {1, 1, 1}},     {"sphere", {1, 1, 1}},  {"cylinder", {1, 2, 1}},
               {"capsule", {1, 2, 1}}, {"plane", {10, 0, 10}}, {"quad", {1, 1, 0}}};
  for (const Case& c : cases) {
    auto g = PrimitiveGeometry(c.name);
    ASSERT_TRUE(g) << c.name;
    ASSERT_FALSE(g->indices.empty()) << c.name;
    // Both corners start far outside any unit shape, so the first vertex replaces them. A flat
    // shape then gives an extent of 0 on its thin axis, as the plane does in y.
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (Vector3 p : g->positions)
      for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(lo[i], p[i]);
        hi[i] = std::max(hi[i], p[i]);
      }
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(hi[i] - lo[i], c.size[i], 1e-4f) << c.name << " " << i;
    EXPECT_EQ(g->normals.size(), g->positions.size());
    // Stops at the first bad index, since an index at or past the vertex count would make a draw
    // read beyond the buffer.
    for (uint32_t idx : g->indices) ASSERT_LT(idx, g->positions.size()) << c.name;
  }
  EXPECT_FALSE(PrimitiveGeometry("teapot"));
}

TEST(Primitives, OwnMeshDropsTrianglesThatPointPastItsVertices) {
  Mesh m("custom");
  m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // The second triangle names vertex 7 of a mesh with three vertices. It goes as a whole, not just
  // its bad corner, which leaves 3 of the 6 indices.
  m.triangles = {0, 1, 2, 0, 1, 7};
  MeshGeometry g = GeometryOf(m);
  EXPECT_EQ(g.indices.size(), 3u);
  // The remaining triangle lies flat in the plane y = 0, so its normal points along y. The winding
  // decides whether that is up or down, hence the absolute value. The mesh sets no normals, so
  // GeometryOf has to supply them.
  EXPECT_NEAR(std::fabs(g.normals[0].y), 1, 1e-5f);
}

TEST(HeadlessRenderer, DrawsActiveEnabledRenderersAndSkipsTheNullShader) {
  Scene scene;
  Camera* cam = BuildStreet(scene);
  AddShape(scene, "box", {}, {1, 1, 1}, Color::White())->SetActive(false);
  AddShape(scene, "box", {}, {1, 1, 1}, Color::White())
      ->GetComponent<MeshRenderer>()
      ->SetEnabled(false);
  AddShape(scene, "box", {}, {1, 1, 1}, Color::White(), Shader::Find(Shader::kNull));
  AddShape(scene, "teapot", {}, {1, 1, 1}, Color::White());  // no such primitive: nothing
  auto renderer = CreateHeadlessRenderer();
  FrameStats s = renderer->Render(scene, *cam, 320, 240, RenderSettings{});
  EXPECT_EQ(s.meshes, 4);  // the three shapes of the street and the unknown mesh's empty draw
  EXPECT_EQ(s.lines, 1);
  // Two boxes at two triangles a face make 24, so a larger count needs the sphere's triangles too.
  EXPECT_GT(s.triangles, 24);
}

TEST(HeadlessRenderer, TransparentDrawsComeAfterOpaqueOnes) {
  Scene scene;
  // The transparent box is added first, so keeping the scene's own order would fail the checks
  // below.
  AddShape(scene, "box", {}, {1, 1, 1}, {1, 0, 0, 0.5f});
  AddShape(scene, "sphere", {}, {1, 1, 1}, {0, 1, 0, 1});
  auto list = CollectDrawList(scene);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_FALSE(list[0].transparent);
  EXPECT_TRUE(list[1].transparent);
}

TEST(Input, PressHoldAndReleaseAcrossFrames) {
  InputState in;
  // The order within a frame matters: BeginFrame first, then the key changes, then the questions.
  // The next BeginFrame ends the "down" state but keeps the key held until it is released.
  in.BeginFrame();
  in.SetKey(Key::W, true);
  in.SetMouseButton(1, true);
  EXPECT_TRUE(in.GetKeyDown(Key::W));
  EXPECT_TRUE(in.GetKey(Key::W));
  EXPECT_TRUE(in.GetMouseButtonDown(1));
  in.BeginFrame();
  EXPECT_FALSE(in.GetKeyDown(Key::W));
  EXPECT_TRUE(in.GetKey(Key::W));
  in.SetKey(Key::W, false);
  EXPECT_TRUE(in.GetKeyUp(Key::W));
  EXPECT_FALSE(in.GetKey(Key::W));
  // Numbers outside the table are ignored, never indexed.
  in.SetKey(static_cast<Key>(500), true);
  EXPECT_FALSE(in.GetKey(static_cast<Key>(500)));
  EXPECT_FALSE(in.GetMouseButton(9));
  // Pins the numeric values of three keys, so an enumerator inserted or moved in a way that shifts
  // them fails here.
  EXPECT_EQ(static_cast<int>(Key::Z), 40);
  EXPECT_EQ(static_cast<int>(Key::Digit4), 44);
  EXPECT_EQ(static_cast<int>(Key::F12), 105);
}

TEST(HeadlessGui, LaysOutWidgetsWithoutAWindow) {
  auto window = CreateHeadlessWindow(640, 480);
  Gui gui(*window);
  EXPECT_FALSE(gui.drawing());
  gui.NewFrame(1.0f / 60);
  ImGui::SetNextWindowSize({200, 60});
  ImGui::Begin("Status");
  ImGui::TextUnformatted("Connecting");
  ImGui::End();
  gui.Render();
  // Layout still yields vertices although nothing is drawn, so interface code can be tested
  // without a display. ImGui's draw data is valid only after its render step, so this check has to
  // follow Render.
  EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
}

TEST(Audio, SilentBackEndAcceptsEveryCall) {
  auto out = CreateSilentAudio();
  EXPECT_STREQ(out->backendName(), "silent");
  out->SetListenerVolume(3);
  // A volume above the range is clamped: 3 becomes 1.
  EXPECT_EQ(out->listenerVolume(), 1);
  int v = out->Play(AudioClip::Tone("beep", 440, 0.1f), {1, 2, 3}, true, 1, false);
  // The silent back end still hands out a non-zero voice number, which callers can pass to Stop,
  // yet never reports that voice as playing.
  EXPECT_NE(v, 0);
  EXPECT_FALSE(out->IsPlaying(v));
  out->Stop(v);
  out->Update();
}

TEST(Audio, OpenAlPlaysOnItsNullOutput) {
  // Has to come before OpenAudio, because OpenAL Soft reads this variable when it starts up. The
  // null driver needs no sound device.
  setenv("ALSOFT_DRIVERS", "null", 1);
  auto out = OpenAudio();
  ASSERT_STREQ(out->backendName(), "OpenAL");
  out->SetListenerVolume(0.5f);
  auto clip = AudioClip::Noise("burst", 0.5f);
  // Half a second gives 11025 samples, so generated clips run at 22050 samples a second.
  EXPECT_EQ(clip->samples.size(), 11025u);
  int v = out->Play(clip, {0, 0, 5}, true, 1, true);
  EXPECT_TRUE(out->IsPlaying(v));
  out->Stop(v);
  EXPECT_FALSE(out->IsPlaying(v));
  out->Update();
}

TEST(GlWindow, DrawsTheStreetAndReadsItBack) {
  // Declared before the window so that it is destroyed after it: locals go in reverse order, and
  // the window needs its display until it is closed.
  test::Xvfb x;
  ASSERT_TRUE(x.running()) << "Xvfb did not start";
  std::string error;
  WindowOptions options;
  options.width = 320;
  options.height = 240;
  auto window = OpenWindow(options, error);
  ASSERT_TRUE(window) << error;
  ASSERT_TRUE(window->hasGraphics());
  Gui gui(*window);
  EXPECT_TRUE(gui.drawing());

  Scene scene;
  Camera* cam = BuildStreet(scene);
  RenderSettings rs;
  rs.fog = true;
  // Fog starts at 20 m, while the building's near wall is 14 m from the camera and the ball about
  // 13 m, so the colours checked on them are free of fog.
  rs.fogStartDistance = 20;
  rs.fogEndDistance = 200;
  // Created after the window, since OpenGL calls need the context that comes with it.
  auto renderer = CreateGlRenderer();
  InputState input;
  window->PollEvents(input);
  FrameStats stats = renderer->Render(scene, *cam, window->width(), window->height(), rs);
  // The interface is drawn after the scene, so the panel lies over the sky.
  gui.NewFrame(1.0f / 60);
  ImGui::SetNextWindowPos({4, 4});
  ImGui::SetNextWindowSize({120, 40});
  ImGui::Begin("Status");
  ImGui::TextUnformatted("Status line");
  ImGui::End();
  gui.Render();
  // Read before the swap: afterwards the contents of the back buffer are undefined.
  Picture frame = ReadFrame(window->width(), window->height());
  window->SwapBuffers();
  EXPECT_EQ(stats.meshes, 3);
  EXPECT_EQ(stats.lines, 1);

  std::filesystem::create_directories(QW_TEST_OUTPUT);
  // Saved ahead of the colour checks, so a failed check still leaves a picture to look at.
  auto png = EncodePng(frame);
  ASSERT_TRUE(png);
  std::ofstream(std::filesystem::path(QW_TEST_OUTPUT) / "renderer_street.png", std::ios::binary)
      << *png;

  const int w = frame.width, h = frame.height;
  Rgb ground = PixelAt(frame, w / 2, h - 4);
  EXPECT_GT(ground.g, ground.r + 15) << "ground is green";
  EXPECT_GT(ground.g, ground.b + 15);
  Rgb building = PixelAt(frame, w / 2, h / 2);
  EXPECT_LT(std::abs(building.r - building.g), 30) << "building is grey";
  // Black would also pass the test for grey, so the wall must be bright enough too.
  EXPECT_GT(building.r, 60);
  Rgb sky = PixelAt(frame, w - 4, 40);
  EXPECT_GT(sky.b, sky.r) << "sky is blue";
  // The ball's place holds only for a 320 by 240 frame and the camera set up in BuildStreet.
  Rgb sphere = PixelAt(frame, 90, 125);
  EXPECT_GT(sphere.r, sphere.g + 40) << "the red ball";
  // The status window's frame and text darken the sky in the top-left corner.
  Rgb panel = PixelAt(frame, 60, 30);
  EXPECT_LT(panel.b, sky.b - 40) << "the status panel";
}

TEST(GlWindow, AnOverlayCameraDrawsItsLayerOverTheViewBeneath) {
  test::Xvfb x;
  ASSERT_TRUE(x.running()) << "Xvfb did not start";
  std::string error;
  WindowOptions options;
  options.width = 320;
  options.height = 240;
  auto window = OpenWindow(options, error);
  ASSERT_TRUE(window) << error;
  Scene scene;
  Camera* world = BuildStreet(scene);
  // A held item on layer 2, inside the building: hidden by its walls in a
  // plain view, drawn over them by the overlay.
  constexpr int kHeldLayer = 2;
  // The 1 m cube sits wholly inside the building, which spans 8 to 12 in z and 0 to 6 in y.
  GameObject* held = AddShape(scene, "box", {0, 3, 10}, {1, 1, 1}, {0.9f, 0.1f, 0.9f, 1});
  held->SetLayer(kHeldLayer);
  // Bit n of the mask stands for layer n. The world camera keeps every bit but bit 2, and the
  // overlay has bit 2 alone, a mask of 4.
  world->cullingMask = ~(1 << kHeldLayer);
  GameObject* o = scene.CreateObject("Overlay");
  // Sharing the world camera's position and rotation makes the item appear where it would be seen
  // through the walls.
  o->transform()->SetLocalPosition(world->transform()->position());
  o->transform()->SetLocalRotation(world->transform()->rotation());
  auto* overlay = o->AddComponent<Camera>();
  // Clearing depth alone keeps the colours already drawn, while the nearer wall no longer hides
  // the item.
  overlay->clearFlags = Camera::ClearFlags::DepthOnly;
  overlay->cullingMask = 1 << kHeldLayer;
  auto renderer = CreateGlRenderer();
  InputState input;
  window->PollEvents(input);
  // The world has to be drawn first: its own clear would wipe out an overlay drawn before it.
  const FrameStats below = renderer->Render(scene, *world, 320, 240, RenderSettings{});
  const FrameStats above = renderer->Render(scene, *overlay, 320, 240, RenderSettings{});
  Picture frame = ReadFrame(window->width(), window->height());
  window->SwapBuffers();
  EXPECT_EQ(below.meshes, 3) << "the world camera leaves the held layer out";
  EXPECT_EQ(below.lines, 1);
  EXPECT_EQ(above.meshes, 1) << "the overlay draws only its layer";
  EXPECT_EQ(above.lines, 0);
  auto png = EncodePng(frame);
  ASSERT_TRUE(png);
  std::ofstream(std::filesystem::path(QW_TEST_OUTPUT) / "renderer_overlay.png", std::ios::binary)
      << *png;
  const int w = frame.width, h = frame.height;
  Rgb item = PixelAt(frame, w / 2, 96);  // 1 m above the eyes, 16 m ahead
  EXPECT_GT(item.r, item.g + 60) << "the magenta item over the building";
  EXPECT_GT(item.b, item.g + 60);
  Rgb ground = PixelAt(frame, w / 2, h - 4);
  EXPECT_GT(ground.g, ground.r + 15) << "the world beneath is kept";
  Rgb sky = PixelAt(frame, w - 4, 40);
  EXPECT_GT(sky.b, sky.r) << "the sky is kept";
  auto headless = CreateHeadlessRenderer();
  EXPECT_EQ(headless->Render(scene, *overlay, 320, 240, {}).meshes, 1);
  EXPECT_EQ(headless->Render(scene, *world, 320, 240, {}).meshes, 3);
}

// The street from straight above: an orthographic camera over its centre.
Camera* TopDown(Scene& scene) {
  GameObject* o = scene.CreateObject("Top");
  o->transform()->SetLocalPosition({0, 50, 10});
  o->transform()->SetLocalRotation(Quaternion::Euler(90, 0, 0));
  auto* cam = o->AddComponent<Camera>();
  cam->orthographic = true;
  // Half the height of the view, so the picture covers 40 m from top to bottom.
  cam->orthographicSize = 20;
  cam->farClipPlane = 100;
  return cam;
}

TEST(GlWindow, DrawsIntoARenderTargetAndLeavesTheWindowAlone) {
  test::Xvfb x;
  ASSERT_TRUE(x.running()) << "Xvfb did not start";
  std::string error;
  WindowOptions options;
  options.width = 64;
  options.height = 48;
  auto window = OpenWindow(options, error);
  ASSERT_TRUE(window) << error;
  Scene scene;
  Camera* street = BuildStreet(scene);
  Camera* top = TopDown(scene);
  auto renderer = CreateGlRenderer();
  InputState input;
  window->PollEvents(input);
  renderer->Render(scene, *street, window->width(), window->height(), RenderSettings{});
  Picture before = ReadFrame(window->width(), window->height());
  RenderTexture target(256, 256, 16);
  FrameStats stats = renderer->RenderToTexture(scene, *top, target, RenderSettings{});
  EXPECT_EQ(stats.meshes, 3);
  const Picture& p = target.texture->picture();
  ASSERT_EQ(p.width, 256);
  ASSERT_EQ(p.height, 256);
  auto png = EncodePng(p);
  ASSERT_TRUE(png);
  std::ofstream(std::filesystem::path(QW_TEST_OUTPUT) / "renderer_street_above.png",
                std::ios::binary)
      << *png;
  // 40 m across 256 pixels: the 4 m roof in the middle, the ground around
  // it, the red ball 4 m left and 4 m nearer (lower in the picture).
  Rgb roof = PixelAt(p, 128, 128);
  EXPECT_LT(std::abs(roof.r - roof.g), 30) << "the roof is grey";
  EXPECT_GT(roof.r, 60);
  Rgb ground = PixelAt(p, 20, 20);
  EXPECT_GT(ground.g, ground.r + 15) << "the ground is green";
  // At 256 / 40 = 6.4 pixels a metre, 4 m is 25.6 pixels, rounded to 26.
  Rgb ball = PixelAt(p, 128 - 26, 128 + 26);
  EXPECT_GT(ball.r, ball.g + 40) << "the red ball";
  // No swap has happened since the first read, so any difference would come from the draw into the
  // target.
  EXPECT_EQ(ReadFrame(window->width(), window->height()).rgba, before.rgba)
      << "the window's frame is untouched";

  RenderTexture headless(256, 256, 16);
  EXPECT_EQ(CreateHeadlessRenderer()->RenderToTexture(scene, *top, headless, {}).meshes, 3);
  // The headless renderer counts the draws but produces no picture, so the texture keeps a width
  // of 0.
  EXPECT_EQ(headless.texture->width(), 0);
}

// A live target keeps its frame buffer from frame to frame and gives the
// window's frame buffer back after every draw, the first one included.
TEST(GlWindow, ALiveTargetIsKeptAcrossFramesAndTheWindowStaysTheFramesTarget) {
  test::Xvfb x;
  ASSERT_TRUE(x.running()) << "Xvfb did not start";
  std::string error;
  WindowOptions options;
  options.width = 64;
  options.height = 48;
  auto window = OpenWindow(options, error);
  ASSERT_TRUE(window) << error;
  Scene scene;
  Camera* street = BuildStreet(scene);
  Camera* top = TopDown(scene);
  auto renderer = CreateGlRenderer();
  InputState input;
  window->PollEvents(input);
  renderer->Render(scene, *street, window->width(), window->height(), RenderSettings{});
  const Picture before = ReadFrame(window->width(), window->height());

  RenderTexture target(32, 32, 0);
  const unsigned first = renderer->RenderToLiveTexture(scene, *top, target, RenderSettings{});
  EXPECT_NE(first, 0u);
  EXPECT_EQ(ReadFrame(window->width(), window->height()).rgba, before.rgba)
      << "the window's frame is untouched";
  // The same scene and camera must give the same pixels again. Had the target stayed bound, this
  // draw would have gone into it.
  renderer->Render(scene, *street, window->width(), window->height(), RenderSettings{});
  EXPECT_EQ(ReadFrame(window->width(), window->height()).rgba, before.rgba)
      << "the next frame is drawn into the window again";
  EXPECT_EQ(renderer->RenderToLiveTexture(scene, *top, target, RenderSettings{}), first)
      << "kept from frame to frame";
  EXPECT_EQ(target.texture->width(), 0) << "nothing is read back";

  RenderTexture bigger(48, 48, 0);
  const unsigned other = renderer->RenderToLiveTexture(scene, *top, bigger, RenderSettings{});
  EXPECT_NE(other, 0u);
  // The first target is still alive here, so the two textures must have different numbers.
  EXPECT_NE(other, first);
  renderer->Render(scene, *street, window->width(), window->height(), RenderSettings{});
  EXPECT_EQ(ReadFrame(window->width(), window->height()).rgba, before.rgba);

  RenderTexture headless(32, 32, 0);
  // With no OpenGL there is no texture to name, and 0 says so.
  EXPECT_EQ(CreateHeadlessRenderer()->RenderToLiveTexture(scene, *top, headless, {}), 0u);
}

}  // namespace
}  // namespace qw::engine

namespace qw::engine {
namespace {

TEST(VoiceCodec, AVoiceFrameSurvivesTheRoundTrip) {
  std::string error;
  auto enc = VoiceEncoder::Create(16000, 1, 2048, error);
  auto dec = VoiceDecoder::Create(16000, 1, error);
  ASSERT_TRUE(enc && dec) << error;
  std::vector<float> pcm(960);  // 60 ms
  // A sine of about 509 Hz at 16000 samples a second, with a peak of 0.3, well inside the range of
  // -1 to 1.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = 0.3f * std::sin(static_cast<float>(i) * 0.2f);
  std::vector<uint8_t> bytes(960);
  int n = enc->Encode(pcm, bytes);
  ASSERT_GT(n, 0);
  std::vector<float> out(960);
  // Only the n bytes that were written go to the decoder, not the whole buffer. The check covers
  // the number of samples that come back, not their values.
  EXPECT_EQ(dec->Decode(std::span<const uint8_t>(bytes.data(), static_cast<size_t>(n)), out), 960);
}

TEST(VoiceCodec, ABadSettingGivesNoCodecAndTheLibrarysReason) {
  std::string error;
  EXPECT_EQ(VoiceEncoder::Create(16000, 1, 9999, error), nullptr);
  EXPECT_FALSE(error.empty());
  // Emptied so that the text checked next can only come from the decoder.
  error.clear();
  EXPECT_EQ(VoiceDecoder::Create(12345, 1, error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace qw::engine
