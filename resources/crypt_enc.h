/* Dialog identifiers of the Encrypt file dialog (template 100). */
#ifndef CRYPT_ENC_H
#define CRYPT_ENC_H

#define ENC_DIALOG 100
#define ENC_KEYS_GROUP 101
#define ENC_TARGET 102
#define ENC_SOURCE 103
/* Adding 100 gives the matching Decrypt id for everything except the two labels: 104 is the source
   label here, but 204 is the target label there, and 108 and 208 differ likewise. */
#define ENC_SOURCE_LABEL 104
#define ENC_FILE_LIST 105
#define ENC_CANCEL 106
#define ENC_HELP 107
#define ENC_TARGET_LABEL 108
#define ENC_START 109
#define ENC_SELECTED_KEYS 110
#define ENC_ONE_TIME_KEYS 111
#define ENC_STATUS 112
#define ENC_STATUS_LABEL 113
#define ENC_STOP 114
#define ENC_BAR 115
#define ENC_BAR_RECT 116
#define ENC_SCALE_END 117
#define ENC_SCALE_START 118
#define ENC_PERCENT 119
#define ENC_PERCENT_SIGN 120

#endif
