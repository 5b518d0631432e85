/* support_header_c.c - a generated header included by a C99 unit (it must compile as C). */
#include SUPPORT_HEADER

int support_header_c_size(void);
int support_header_c_size(void) { return (int)sizeof(ASN1_Error); }
