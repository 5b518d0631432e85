/* asn1c's generated decoder of a CAM (tests/data/its), for asn1_bench_its: decodes the whole
 * message and frees what it built, as a caller of asn1c's code does for each message. */
#include "CAM.h"

int asn1c_its_decode_cam(const unsigned char *buf, unsigned long len) {
    CAM_t *cam = 0;
    asn_dec_rval_t rv = uper_decode_complete(0, &asn_DEF_CAM, (void **)&cam, buf, len);
    const int ok = rv.code == RC_OK;
    ASN_STRUCT_FREE(asn_DEF_CAM, cam);
    return ok;
}
