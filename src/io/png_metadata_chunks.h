#ifndef IO_PNG_METADATA_CHUNKS_H_
#define IO_PNG_METADATA_CHUNKS_H_

#include <png.h>

// Text and other metadata chunks change no pixel value, and libpng would
// allocate whatever length their header declares before finding the file
// short; the readers skip them unread. Each name ends with a NUL, as libpng
// wants.
inline void SkipPngMetadataChunks(png_structp png) {
  static constexpr png_byte kSkippedChunks[] =
      "tEXt\0zTXt\0iTXt\0sPLT\0eXIf\0pCAL\0sCAL";
  constexpr int kSkippedChunkCount = 7;
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                              kSkippedChunkCount);
}

#endif  // IO_PNG_METADATA_CHUNKS_H_
