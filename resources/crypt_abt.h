/* Product information dialog. */
#ifndef CRYPT_ABT_H
#define CRYPT_ABT_H

#define DLG_PRODUCTINFO 1000
#define DID_ABT_VERSION 1002
#define DID_ABT_AUTHOR 1003
#define DID_ABT_AUTHORBOX 1004
#define DID_ABT_ICON 1005
#define DID_ABT_OK 1006
#define DID_ABT_NOTICE1 1007
#define DID_ABT_NOTICE2 1008
#define DID_ABT_NOTICE3 1009
#define DID_ABT_EMAIL 1010

#endif
