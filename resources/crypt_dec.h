/* Dialog identifiers of the Decrypt file dialog (template 200). */
#ifndef CRYPT_DEC_H
#define CRYPT_DEC_H

/* The ids fill 200 to 220 without a gap or repeat, so a new control starts at 221. */
#define DEC_DIALOG 200
#define DEC_KEYS_GROUP 201
#define DEC_TARGET 202
#define DEC_SOURCE 203
/* This label and DEC_SOURCE_LABEL sit in swapped places compared with the Encrypt dialog. */
#define DEC_TARGET_LABEL 204
#define DEC_FILE_LIST 205
#define DEC_CANCEL 206
#define DEC_HELP 207
#define DEC_SOURCE_LABEL 208
#define DEC_START 209
#define DEC_SELECTED_KEYS 210
#define DEC_ONE_TIME_KEYS 211
#define DEC_STATUS 212
#define DEC_STATUS_LABEL 213
#define DEC_STOP 214
#define DEC_BAR 215
#define DEC_BAR_RECT 216
#define DEC_SCALE_END 217
#define DEC_SCALE_START 218
#define DEC_PERCENT 219
#define DEC_PERCENT_SIGN 220

#endif
