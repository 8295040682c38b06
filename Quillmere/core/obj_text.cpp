#include "Quillmere/core/obj_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Quillmere/core/group_renaming.h"

namespace quillmere {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

constexpr std::string_view kUsemtlLine = "usemtl defaultMat\n";

// The text of a piece that is lines: all up to its last LF. After it, in the
// text's last piece only, comes text that is no line and so never changes.
std::string_view wholeLines(std::string_view piece) { return piece.substr(0, piece.rfind('\n') + 1); }

}  // namespace

struct ObjTextWork::Impl {
  bool dropFirstLine = false;
  bool removeMaterials = false;
  std::string mtllibLine;  // with its LF
  GroupRenaming renaming;

  bool inFirstLine = false;
  std::string renamed;

  // Drops the first line, if it is still to come, and tells where the text
  // after it starts in `piece`.
  std::size_t passFirstLine(std::string_view piece) {
    if (!inFirstLine || piece.empty()) return 0;
    inFirstLine = false;
    const std::size_t lf = piece.find('\n');
    return lf == std::string_view::npos ? piece.size() : lf + 1;
  }

  // ---- first pass ----

  void collect(std::string_view piece) {
    if (inFirstLine && !piece.empty()) {
      renaming.setObjectName(cleanObjectName(piece.substr(0, piece.find('\n'))));
    }
    const std::string_view lines = wholeLines(piece);
    // A group line starts a line; a line with a "g" elsewhere is skipped whole.
    for (std::size_t p = passFirstLine(piece); p < lines.size();) {
      const void* found = std::memchr(lines.data() + p, 'g', lines.size() - p);
      if (found == nullptr) break;
      const std::size_t g = static_cast<std::size_t>(static_cast<const char*>(found) - lines.data());
      const std::size_t end = lines.find('\n', g) + 1;
      if ((g == 0 || lines[g - 1] == '\n') && startsWithWhiteSpace(lines.substr(g + 1))) {
        renaming.add(lines.substr(g, end - g));
      }
      p = end;
    }
  }

  // ---- second pass ----

  static std::size_t nextGroupStart(std::string_view lines, std::size_t from) {
    while (from < lines.size()) {
      const void* found = std::memchr(lines.data() + from, 'g', lines.size() - from);
      if (found == nullptr) break;
      const std::size_t g = static_cast<std::size_t>(static_cast<const char*>(found) - lines.data());
      if (startsWithWhiteSpace(lines.substr(g + 1))) return g;
      from = g + 1;
    }
    return kNone;
  }

  // The next line from `from` on that reads `line` exactly (LF included).
  std::size_t nextLine(std::string_view lines, std::size_t from, std::string_view line) const {
    if (!removeMaterials) return kNone;
    for (std::size_t at = lines.find(line, from); at != std::string_view::npos;
         at = lines.find(line, at + 1)) {
      if (at == 0 || lines[at - 1] == '\n') return at;
    }
    return kNone;
  }

  bool isMaterialLine(std::string_view line) const {
    return removeMaterials && (line == mtllibLine || line == kUsemtlLine);
  }

  // Only lines holding "g" and white space, or reading like a material
  // line, can change: the searches for them skip the bulk of the text, and
  // the lines between go out as they came.
  void rewrite(std::string_view piece, const Sink& out) {
    const std::size_t p = passFirstLine(piece);
    const std::string_view lines = wholeLines(piece);
    std::size_t emitted = p;
    std::size_t group = nextGroupStart(lines, p);
    std::size_t mtllib = nextLine(lines, p, mtllibLine);
    std::size_t usemtl = nextLine(lines, p, kUsemtlLine);
    for (;;) {
      const std::size_t at = std::min({group, mtllib, usemtl});
      if (at == kNone) break;
      const std::size_t start = at == 0 ? 0 : lines.rfind('\n', at - 1) + 1;
      const std::size_t end = lines.find('\n', at) + 1;
      const std::string_view line = lines.substr(start, end - start);
      const bool changed = group < end && renaming.rename(line, renamed);
      const std::string_view result = changed ? std::string_view(renamed) : line;
      const bool dropped = isMaterialLine(result);
      if (changed || dropped) {
        if (start > emitted) out(lines.substr(emitted, start - emitted));
        if (!dropped) out(result);
        emitted = end;
      }
      if (group < end) group = nextGroupStart(lines, end);
      if (mtllib < end) mtllib = nextLine(lines, end, mtllibLine);
      if (usemtl < end) usemtl = nextLine(lines, end, kUsemtlLine);
    }
    if (emitted < piece.size()) out(piece.substr(emitted));
  }
};

ObjTextWork::ObjTextWork(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ObjTextWork::ObjTextWork(ObjTextWork&&) noexcept = default;
ObjTextWork::~ObjTextWork() = default;

ObjTextWork ObjTextWork::forObjExport() {
  auto impl = std::make_unique<Impl>();
  impl->dropFirstLine = true;
  impl->inFirstLine = true;
  impl->removeMaterials = true;
  impl->mtllibLine = "mtllib exported.mtl\n";
  return ObjTextWork(std::move(impl));
}

ObjTextWork ObjTextWork::forObjMultiExport(std::string_view objectName) {
  auto impl = std::make_unique<Impl>();
  impl->renaming.setObjectName(std::string(objectName));
  impl->removeMaterials = true;
  // A name with an LF makes a line that no line of the text can read.
  impl->mtllibLine = "mtllib " + std::string(objectName) + ".mtl\n";
  return ObjTextWork(std::move(impl));
}

void ObjTextWork::collect(std::string_view lines) { impl_->collect(lines); }

void ObjTextWork::endCollect() {
  impl_->renaming.finish();
  impl_->inFirstLine = impl_->dropFirstLine;
}

void ObjTextWork::rewrite(std::string_view lines, const Sink& out) { impl_->rewrite(lines, out); }

std::string cleanObjectName(std::string_view firstLine) {
  size_t hash = firstLine.find('#');
  std::string_view raw = hash == std::string_view::npos ? std::string_view() : firstLine.substr(hash + 1);
  std::string name;
  bool inRun = false;
  for (char c : raw) {
    bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (kept) {
      name.push_back(c);
    } else if (!inRun) {
      name.push_back('_');
    }
    inRun = !kept;
  }
  return name;
}

namespace {

void workOnFile(ObjTextWork work, const HeldFolder& folder, const std::filesystem::path& name,
                std::size_t bufferSize) {
  TextRewrite rewrite(folder, name, bufferSize);
  rewrite.readLines([&](std::string_view lines) { work.collect(lines); });
  work.endCollect();
  const ObjTextWork::Sink write = [&](std::string_view text) { rewrite.write(text); };
  rewrite.readLines([&](std::string_view lines) { work.rewrite(lines, write); });
  rewrite.commit();
}

}  // namespace

void rewriteObjExportFile(const HeldFolder& folder, const std::filesystem::path& name,
                          std::size_t bufferSize) {
  workOnFile(ObjTextWork::forObjExport(), folder, name, bufferSize);
}

void rewriteObjMultiExportFile(const HeldFolder& folder, const std::filesystem::path& name,
                               std::string_view objectName, std::size_t bufferSize) {
  workOnFile(ObjTextWork::forObjMultiExport(objectName), folder, name, bufferSize);
}

}  // namespace quillmere
