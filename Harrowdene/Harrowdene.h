/* Harrowdene: file utilities that the Fenwold host loads and calls by name.
   Each export reads one NUL-terminated path text and returns 0 when it did
   its work (or found nothing to do) and -1 when it failed. No export throws,
   shows or logs anything. Usable from C and C++. */
#ifndef HARROWDENE_HARROWDENE_H_
#define HARROWDENE_HARROWDENE_H_

#if defined(_WIN32)
/* The .def file exports the three names with ordinals 1 to 3. */
#define HARROWDENE_API
#else
#define HARROWDENE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Removes a folder with everything in it, or a single file. A symbolic link
   or junction is removed itself; its target is never entered. -1 also when
   nothing was removed (the path did not exist). */
HARROWDENE_API float DeleteFolder(const char* pathText);

/* Appends a placeholder per-vertex colour block to an OBJ file that has no
   "#MRGB" line yet, after cutting the file just behind its last line end. */
HARROWDENE_API float KeepColors(const char* pathText);

/* Cuts the colour block that KeepColors appended off an OBJ file again. */
HARROWDENE_API float RemoveColors(const char* pathText);

#ifdef __cplusplus
}
#endif

#endif /* HARROWDENE_HARROWDENE_H_ */
