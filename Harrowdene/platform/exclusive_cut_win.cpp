#include "Harrowdene/platform/exclusive_cut.h"

#include <windows.h>

#include <algorithm>

#include "base/scoped_handle_win.h"

namespace harrowdene {

namespace {

// The plan reads the view, which is unmapped and its mapping closed before
// the file is cut: the system does not truncate a file while a view is
// mapped. Nobody else can open the file meanwhile, let alone cut it short.
CutPlan PlanOnMapping(HANDLE file, DWORD size, const ScanOptions& options, const CutPlanner& plan) {
  base::ScopedHandle mapping(CreateFileMappingA(file, /*lpFileMappingAttributes=*/nullptr,
                                                PAGE_READWRITE | SEC_COMMIT,
                                                /*dwMaximumSizeHigh=*/0, /*dwMaximumSizeLow=*/0,
                                                /*lpName=*/nullptr));
  if (!mapping.valid()) return plan(nullptr, size);
  base::ScopedMappedView view(MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, /*dwFileOffsetHigh=*/0,
                                            /*dwFileOffsetLow=*/0, /*dwNumberOfBytesToMap=*/0));
  if (!view.valid()) return plan(nullptr, size);
  // In chunks of the buffer size, so that both lanes scan alike.
  const char* data = static_cast<const char*>(view.get());
  const std::size_t chunk = std::max<std::size_t>(options.bufferSize, 1);
  const FileBytes bytes = [&](const ChunkTaker& take) {
    for (DWORD offset = 0; offset < size;) {
      const std::size_t length = std::min<std::size_t>(chunk, size - offset);
      if (!take(std::string_view(data + offset, length))) break;
      offset += static_cast<DWORD>(length);
    }
    return true;
  };
  return plan(&bytes, size);
}

}  // namespace

bool CutExclusively(const char* pathText, const ScanOptions& options, const CutPlanner& plan) {
  base::ScopedHandle file(CreateFileA(pathText, GENERIC_READ | GENERIC_WRITE, /*dwShareMode=*/0,
                                      /*lpSecurityAttributes=*/nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH,
                                      /*hTemplateFile=*/nullptr));
  if (!file.valid()) return false;
  DWORD sizeHigh = 0;
  const DWORD size = GetFileSize(file.get(), &sizeHigh);
  if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  if (sizeHigh != 0 || size >= kFileSizeLimit) return false;

  const CutPlan decided = PlanOnMapping(file.get(), size, options, plan);
  if (decided.kind != CutPlan::Kind::CutTo) return decided.kind == CutPlan::Kind::Leave;
  const LONG cutLength = static_cast<LONG>(size - decided.newEnd);
  if (SetFilePointer(file.get(), -cutLength, /*lpDistanceToMoveHigh=*/nullptr, FILE_END) ==
      INVALID_SET_FILE_POINTER) {
    return false;
  }
  return SetEndOfFile(file.get()) != FALSE;
}

}  // namespace harrowdene
