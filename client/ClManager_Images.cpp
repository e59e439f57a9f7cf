// The reaction to the window's focus, and the picture downloads of profile
// links: a queue served one download at a time from the frame, and a cache
// by URL for the whole process in which a failure is kept as well, so a
// broken link is asked once.
#include <algorithm>
#include <cctype>

#include "client/ClManager.h"
#include "engine/io/Picture.h"
#include "engine/io/PictureSize.h"
#include "engine/log/Log.h"
#include "engine/state/ProcessState.h"
#include "engine/web/HttpClient.h"
#include "world/SceneManager.h"

namespace qw {

using engine::Log;

bool ClManager::imageDownloading = false;
std::deque<ImageItem> ClManager::imageQueue;
std::map<std::string, std::shared_ptr<const engine::Texture>> ClManager::imageSet;

namespace {

// Bumped when the pictures are forgotten: an answer of an older round is
// dropped.
int imageRound = 0;

// The round stays counting across resets, so a late answer is still dropped.
const bool imagesJoined = (engine::ProcessPiece(
                               "ClManager pictures", [] { ClManager::ForgetImages(); },
                               [] {
                                 return ClManager::imageDownloading ||
                                        !ClManager::imageQueue.empty() ||
                                        !ClManager::imageSet.empty();
                               }),
                           true);

bool Blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isspace(c) != 0; });
}

// The picture of a reply, or none with the reason.
std::shared_ptr<const engine::Texture> Decode(const std::string& URL, const std::string& body,
                                              std::string& error) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(body.data()), body.size());
  const auto size = engine::ReadPictureSize(bytes);
  if (!size) {
    error = "not a picture";
    return nullptr;
  }
  if (size->width > ClManager::kImageMaxSide || size->height > ClManager::kImageMaxSide) {
    error = "larger than " + std::to_string(ClManager::kImageMaxSide) + " texels a side";
    return nullptr;
  }
  auto picture = engine::DecodePicture(bytes);
  if (!picture) {
    error = "not a picture";
    return nullptr;
  }
  auto texture = std::make_shared<engine::Texture>(URL);
  texture->SetPicture(std::move(*picture));
  return texture;
}

}  // namespace

void ClManager::OnFocusChanged(bool focused) {
  if (StartAsServer()) return;
  if (engine::InputState* in = platform().input) in->ReleaseAll();
  SceneManager* sm = SceneMgr();
  if (!sm) return;
  sm->SetClientCursor(!focused || (ui && ui->MenuOpen()) || sm->loadingWindowOpen());
}

void ClManager::GetProfileImage(engine::ImageControl* image, const std::string& profile) const {
  if (customProfilesVideos && !Blank(profile) && profile.starts_with("https"))
    GetImage(image, profile);
}

void ClManager::GetImage(engine::ImageControl* image, const std::string& URL) {
  if (image && !Blank(URL)) imageQueue.emplace_back(image, URL);
}

void ClManager::DownloadImages() {
  while (!imageDownloading && !imageQueue.empty()) {
    ImageItem item = std::move(imageQueue.front());
    imageQueue.pop_front();
    engine::ImageControl* image = item.image.Get();
    if (!image) continue;
    if (auto known = imageSet.find(item.URL); known != imageSet.end()) {
      if (known->second) image->texture = known->second;
      continue;
    }
    imageDownloading = true;
    engine::HttpGetOptions options;
    options.maxBody = kImageMaxBytes;
    options.timeoutSeconds = kImageTimeout;
    options.followRedirects = false;
    options.caFile = platform().caFile;
    const std::string URL = item.URL;
    engine::HttpGet(URL, std::move(options),
                    [round = imageRound, item = std::move(item)](std::optional<std::string> body,
                                                                 const std::string& failure) {
                      if (round != imageRound) return;
                      imageDownloading = false;
                      std::string error = failure;
                      std::shared_ptr<const engine::Texture> texture =
                          body ? Decode(item.URL, *body, error) : nullptr;
                      if (!texture)
                        Log::Warn("[CLIENT] Picture {0} not loaded: {1}", item.URL, error);
                      imageSet[item.URL] = texture;
                      if (engine::ImageControl* shown = item.image.Get(); shown && texture)
                        shown->texture = texture;
                    });
    return;
  }
}

void ClManager::ForgetImages() {
  ++imageRound;
  imageDownloading = false;
  imageQueue.clear();
  imageSet.clear();
}

}  // namespace qw
