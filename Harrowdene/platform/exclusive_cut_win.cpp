#include "exclusive_cut.h"

#include <windows.h>

#include "scoped_handle_win.h"

namespace {

constexpr DWORD kSizeLimit = DWORD{1} << 31;

// The plan sees the view, which is unmapped and its mapping closed before the
// file is cut: the system does not truncate a file while a view is mapped.
CutPlan PlanOnMapping(HANDLE file, DWORD size, const CutPlanner& plan) {
  ScopedHandle mapping(CreateFileMappingA(file, /*lpFileMappingAttributes=*/nullptr,
                                          PAGE_READWRITE | SEC_COMMIT,
                                          /*dwMaximumSizeHigh=*/0, /*dwMaximumSizeLow=*/0,
                                          /*lpName=*/nullptr));
  if (!mapping.valid()) return plan(std::nullopt, size);
  ScopedView view(MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, /*dwFileOffsetHigh=*/0,
                                /*dwFileOffsetLow=*/0, /*dwNumberOfBytesToMap=*/0));
  if (!view.valid()) return plan(std::nullopt, size);
  return plan(std::string_view(static_cast<const char*>(view.get()), size), size);
}

}  // namespace

bool CutExclusively(const char* pathText, const CutPlanner& plan) {
  ScopedHandle file(CreateFileA(pathText, GENERIC_READ | GENERIC_WRITE, /*dwShareMode=*/0,
                                /*lpSecurityAttributes=*/nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH,
                                /*hTemplateFile=*/nullptr));
  if (!file.valid()) return false;
  DWORD sizeHigh = 0;
  const DWORD size = GetFileSize(file.get(), &sizeHigh);
  if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  if (sizeHigh != 0 || size >= kSizeLimit) return false;

  const CutPlan decided = PlanOnMapping(file.get(), size, plan);
  if (decided.kind != CutPlan::Kind::CutTo) return decided.kind == CutPlan::Kind::Leave;
  const LONG cutLength = static_cast<LONG>(size - decided.newEnd);
  if (SetFilePointer(file.get(), -cutLength, /*lpDistanceToMoveHigh=*/nullptr, FILE_END) ==
      INVALID_SET_FILE_POINTER) {
    return false;
  }
  return SetEndOfFile(file.get()) != FALSE;
}
