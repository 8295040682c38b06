#include "Quillmere/core/host_launch.h"

#include "Quillmere/core/job_error.h"
#include "Quillmere/core/platform/process.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

using NativeString = fs::path::string_type;

// The host's paths use the platform's own separator: "\" on Windows.
const fs::path::value_type kSeparator = fs::path::preferred_separator;

NativeString nativeText(const char* ascii) { return fs::path(ascii).native(); }

// The folder that holds the program folder, absolute and normalised, without
// a trailing separator unless it is a root.
NativeString pluginFolder(const fs::path& programDir) {
  fs::path parent = (fs::absolute(programDir) / "..").lexically_normal();
  parent.make_preferred();
  NativeString text = parent.native();
  if (text.size() > parent.root_path().native().size() && text.back() == kSeparator) {
    text.pop_back();
  }
  return text;
}

}  // namespace

void launchHostFrom(const fs::path& programDir, const std::string& scriptName) {
  NativeString script = pluginFolder(programDir) + kSeparator + nativeText("scripts") + kSeparator +
                        fs::u8path(scriptName).native();
  // Cut at the first "FStartup", letter case as written. Without one the
  // path would name "<script>Fenwold.exe", no host: nothing is started.
  const size_t cut = script.find(nativeText("FStartup"));
  if (cut == NativeString::npos) {
    throw JobError("no FStartup folder above " + fs::path(script).u8string() + ": no host to start");
  }
  NativeString fenwold = script.substr(0, cut) + nativeText("Fenwold.exe");
  runAndWait(fs::path(fenwold), {fenwold, script});
}

}  // namespace quillmere
