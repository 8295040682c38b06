#ifndef QUILLMERE_CORE_OBJ_GROUPS_H_
#define QUILLMERE_CORE_OBJ_GROUPS_H_

#include <string>
#include <string_view>

// The OBJ text work shared by the two OBJ jobs. Texts are UTF-8 with LF line
// ends; a line ends with its LF, so text after the last LF is no line.

// True when `line` (from its start) begins with "g" whose next character is
// Unicode white space or U+001C..U+001F, LF excepted.
bool startsLikeGroupLine(std::string_view line);

// Gives every group line a new name after `objectName`: with one group line
// "g <name>", with several "g <name>_<n>", n being the group line's number
// in order of appearance. The group lines are replaced one after the other,
// each wherever its text ends a line of the text as the earlier ones left it,
// so identical group lines all get the first one's number. Runs in time
// linear in the text's size. Throws JobError, changing nothing, when the text
// holds no group line, or when `objectName` holds an LF.
std::string renameGroups(std::string_view text, std::string_view objectName);

// The object name from the first line of an exported OBJ file: the text
// after its first "#" (empty without one), every run of characters other
// than A-Z, a-z and 0-9 turned into one "_".
std::string cleanObjectName(std::string_view firstLine);

// Removes every line that reads exactly `mtllibLine` or "usemtl defaultMat",
// with its LF. A last text without LF stays.
void removeMaterialLines(std::string& text, std::string_view mtllibLine);

// The text work of VQ_ObjExport on the whole text of the exported file: the
// first line names the object and is dropped, the groups are renamed after
// the cleaned name, and the lines "mtllib exported.mtl" and "usemtl
// defaultMat" go. Throws JobError when no group line follows the first line.
std::string objExportText(std::string_view fileText);

// The text work of VQ_ObjMultiExport on the file of the object `objectName`:
// every line takes part, the name is used as it stands, and the lines
// "mtllib <objectName>.mtl" and "usemtl defaultMat" go.
std::string objMultiExportText(std::string_view fileText, std::string_view objectName);

#endif  // QUILLMERE_CORE_OBJ_GROUPS_H_
