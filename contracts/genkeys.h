/* Dialog 300 of the key library "Tarnvel.dll": the program opens it with
 * WinDlgBox under the library's module handle, and its help subtable names
 * these controls. */
#ifndef CONTRACTS_GENKEYS_H
#define CONTRACTS_GENKEYS_H

#define DLG_GENKEYS 300
#define DID_KEY_PASSPHRASE 305
#define DID_KEY_WORD1 306 /* the eight key words are 306..313 in reading order */
#define DID_KEY_WORD2 307
#define DID_KEY_WORD3 308
#define DID_KEY_WORD4 309
#define DID_KEY_WORD5 310
#define DID_KEY_WORD6 311
#define DID_KEY_WORD7 312
#define DID_KEY_WORD8 313
#define DID_KEY_RANDOM 314
#define DID_KEY_OK 315
#define DID_KEY_CANCEL 316
#define DID_KEY_HELP 317
#define DID_KEY_SHOWKEY 318
#define DID_KEY_CHECKVALUE 319

#endif
