/* Reading sealed files, as a C-style interface for the system's procedural code: the header
   proves the key, then each record is opened in turn and handed out only once it verified. */
#ifndef SEALEDFILE_H
#define SEALEDFILE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SEALED_HEADER_BYTES 80u

/* The values of sealed::Status. */
enum {
  SEALED_OK = 0,
  SEALED_NOT_SEALED,
  SEALED_SHORT_HEADER,
  SEALED_UNSUPPORTED,
  SEALED_WRONG_KEY,
  SEALED_DAMAGED,
  SEALED_ENDS_EARLY,
  SEALED_TRAILING_DATA,
  SEALED_ENDS_IN_RECORD,
  SEALED_SYSTEM
};

typedef struct sealed_reader sealed_reader;

/* Non-zero when prefix begins with a sealed file's magic. */
int sealedHasMagic(const void* prefix, size_t length);
/* key: the 32-byte key set. On success *reader is set; close it with sealedCloseReader. */
int sealedOpenReader(sealed_reader** reader, const void* key, const void* header, size_t length);
/* The bytes of a whole record as stored; the plaintext of one is 8 fewer. */
size_t sealedRecordBytes(const sealed_reader* reader);
/* Record index (from 0) of length bytes, last when the file ends with it. plain receives
   *plainLength bytes, and holds plaintext only on SEALED_OK. */
int sealedOpenRecord(sealed_reader* reader, uint64_t index, int last, const void* record, size_t length,
                     void* plain, size_t* plainLength);
/* A sentence for the user. */
const char* sealedDescribe(int status);
void sealedCloseReader(sealed_reader* reader);

#ifdef __cplusplus
}
#endif

#endif
