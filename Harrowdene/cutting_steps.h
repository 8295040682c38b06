#ifndef HARROWDENE_CUTTING_STEPS_H_
#define HARROWDENE_CUTTING_STEPS_H_

// The two steps that cut an OBJ file in place, each with the file opened
// exclusively for just that step. Both leave the file unchanged when they
// fail.

// Cuts the file just after the last LF before its first NUL byte. Fails on
// an empty file, on one without such a LF, and on one that cannot be opened.
bool TrimAfterLastNewline(const char* pathText);

// Cuts the colour block off: everything from the first marker in the search
// range on, and the one byte before the marker's LF. True also when there is
// nothing to cut; false when the marker begins at offset 0 or 1.
bool TruncateAtMarker(const char* pathText);

#endif  // HARROWDENE_CUTTING_STEPS_H_
