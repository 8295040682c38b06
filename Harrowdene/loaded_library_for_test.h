// The built library, loaded the way the host loads it, for the behaviour
// tests: LoadLibrary/GetProcAddress on Windows, dlopen/dlsym elsewhere.
#ifndef HARROWDENE_LOADED_LIBRARY_FOR_TEST_H_
#define HARROWDENE_LOADED_LIBRARY_FOR_TEST_H_

#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace harrowdene {

using HarrowdeneExport = float (*)(const char*);

class LoadedHarrowdene {
 public:
  LoadedHarrowdene() {
#ifdef _WIN32
    module_ = LoadLibraryA(HARROWDENE_LIBRARY_PATH);
#else
    module_ = dlopen(HARROWDENE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
#endif
    if (!module_) throw std::runtime_error("cannot load " HARROWDENE_LIBRARY_PATH);
  }
  ~LoadedHarrowdene() {
#ifdef _WIN32
    FreeLibrary(module_);
#else
    dlclose(module_);
#endif
  }
  LoadedHarrowdene(const LoadedHarrowdene&) = delete;
  LoadedHarrowdene& operator=(const LoadedHarrowdene&) = delete;

  // Null when the library has no export of that name.
  HarrowdeneExport byName(const char* name) const {
#ifdef _WIN32
    return reinterpret_cast<HarrowdeneExport>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
#else
    return reinterpret_cast<HarrowdeneExport>(dlsym(module_, name));
#endif
  }

#ifdef _WIN32
  HarrowdeneExport byOrdinal(unsigned ordinal) const {
    return reinterpret_cast<HarrowdeneExport>(
        reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal))));
  }
#endif

  // Throws when the export is missing, so a test fails instead of crashing.
  float call(const char* name, const std::string& pathText) const {
    HarrowdeneExport function = byName(name);
    if (!function) throw std::runtime_error(std::string("no export ") + name);
    return function(pathText.c_str());
  }

 private:
#ifdef _WIN32
  HMODULE module_;
#else
  void* module_;
#endif
};

}  // namespace harrowdene

#endif  // HARROWDENE_LOADED_LIBRARY_FOR_TEST_H_
