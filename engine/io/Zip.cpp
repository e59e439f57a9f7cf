/*
 * Reads a zip archive from memory into a list of entries, and writes such a list back to bytes,
 * through libzip. ReadZip is all or nothing: a broken entry or a passed limit gives none, with the
 * reason in error when the caller wants it. WriteZip throws instead. Much of the order here
 * follows libzip's ownership: a source belongs to the archive once it is opened or added, and to
 * the caller if that fails.
 */
#include "engine/io/Zip.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace qw::engine {

namespace {

// The most a single read may grow an entry by, 65536 bytes.
constexpr std::uint64_t kReadChunk = std::uint64_t{1} << 16;

struct ArchiveCloser {
  // Discard closes the archive without writing anything back.
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::optional<std::vector<ZipEntry>> ReadZip(std::span<const std::uint8_t> bytes,
                                             std::string* error, const ZipLimits& limits) {
  zip_error_t ze;
  zip_error_init(&ze);
  // libzip reads from the caller's buffer without freeing it.
  zip_source_t* source = zip_source_buffer_create(
      bytes.empty() ? static_cast<const void*>("") : bytes.data(), bytes.size(), 0, &ze);
  if (!source) {
    SetError(error, zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return std::nullopt;
  }
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &ze));
  if (!archive) {
    SetError(error, zip_error_strerror(&ze));
    // A failed open leaves the source with us; after a successful one the archive frees it.
    zip_source_free(source);
    zip_error_fini(&ze);
    return std::nullopt;
  }
  zip_error_fini(&ze);

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries) {
    SetError(error, "too many entries");
    return std::nullopt;
  }
  std::vector<ZipEntry> out;
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE)) {
      SetError(error, zip_strerror(archive.get()));
      return std::nullopt;
    }
    std::string name = st.name;
    if (name.empty() || name.back() == '/') continue;  // a folder
    // Written as a subtraction so that a huge claimed size cannot overflow the sum; total stays
    // within the limit, so the difference is not negative. With a limit of 100 and 70 used, an
    // entry of 40 is refused, as 40 > 30.
    if (st.size > limits.maxTotalBytes - total) {
      SetError(error, "entry " + name + " is too large");
      return std::nullopt;
    }
    total += st.size;
    std::unique_ptr<zip_file_t, FileCloser> file(
        zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
    if (!file) {
      SetError(error, name + ": " + zip_strerror(archive.get()));
      return std::nullopt;
    }
    // The size is the header's claim: the entry grows as its bytes come,
    // so a lying header costs no memory.
    ZipEntry entry{std::move(name), {}};
    std::uint64_t got = 0;
    while (got < st.size) {
      // An entry of 150000 bytes asks for 65536, 65536 and then 18928, if each read is filled.
      const std::uint64_t want = std::min<std::uint64_t>(st.size - got, kReadChunk);
      entry.data.resize(got + want);
      const zip_int64_t n = zip_fread(file.get(), entry.data.data() + got, want);
      // An error or an early end leaves got short, which the size check below turns into a
      // failure.
      if (n <= 0) break;
      got += static_cast<std::uint64_t>(n);
    }
    // Cuts off the part of the last chunk that was not filled.
    entry.data.resize(got);
    // One byte more than announced, or fewer, or a bad check sum, is a broken entry.
    std::uint8_t extra;
    if (got != st.size || zip_fread(file.get(), &extra, 1) != 0) {
      SetError(error, entry.name + ": " + zip_file_strerror(file.get()));
      return std::nullopt;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<std::uint8_t> WriteZip(const std::vector<ZipEntry>& entries) {
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &ze);
  if (!target) throw std::runtime_error(zip_error_strerror(&ze));
  zip_error_fini(&ze);
  // Closing the archive drops its reference to the target. This second one keeps the finished
  // bytes alive, and the unique_ptr below releases it.
  zip_source_keep(target);  // read back after the archive is closed
  std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(target, zip_source_free);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, nullptr);
  if (!archive) throw std::runtime_error("cannot start an archive");
  for (const auto& e : entries) {
    // The source refers to the entry's data without copying it, and the data is read at zip_close,
    // so entries must stay unchanged until then.
    zip_source_t* s = zip_source_buffer(
        archive, e.data.empty() ? static_cast<const void*>("") : e.data.data(), e.data.size(), 0);
    // With the overwrite flag, a later entry of the same name replaces the earlier one.
    if (!s || zip_file_add(archive, e.name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      if (s) zip_source_free(s);
      // Copied first, because the text belongs to the archive that is discarded next.
      const std::string why = zip_strerror(archive);
      zip_discard(archive);
      throw std::runtime_error(why);
    }
  }
  // The archive is built here. A failed close leaves it open, so it must still be discarded.
  if (zip_close(archive) != 0) {
    const std::string why = zip_strerror(archive);
    zip_discard(archive);
    throw std::runtime_error(why);
  }
  std::vector<std::uint8_t> out;
  if (zip_source_open(target) != 0) throw std::runtime_error("cannot read the archive");
  // The position at the end is the size; then back to the start to read.
  zip_source_seek(target, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(target);
  zip_source_seek(target, 0, SEEK_SET);
  out.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
  if (size > 0) zip_source_read(target, out.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(target);
  return out;
}

}  // namespace qw::engine
