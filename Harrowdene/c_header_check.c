/* Compiled as C only to prove that the chief header serves C callers. */
#include "Harrowdene/Harrowdene.h"

typedef float (*HarrowdeneExport)(const char*);

HarrowdeneExport harrowdene_c_header_check[3] = {DeleteFolder, KeepColors, RemoveColors};
