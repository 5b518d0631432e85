/*
 * asn1version.h - version of the libasn1 headers.
 *
 * A plain header, so that the headers can be used straight from the source tree. The one
 * version of the project is in CMakeLists.txt (project(VERSION)); configuring checks that
 * the numbers here are the same and stops when they are not.
 */
#ifndef LIBASN1_ASN1VERSION_H
#define LIBASN1_ASN1VERSION_H

#define LIBASN1_VERSION_MAJOR 0
#define LIBASN1_VERSION_MINOR 1
#define LIBASN1_VERSION_PATCH 0

/* "MAJOR.MINOR.PATCH" */
#define LIBASN1_VERSION_STRING "0.1.0"

/* MAJOR * 10000 + MINOR * 100 + PATCH, for compile-time comparisons. */
#define LIBASN1_VERSION (LIBASN1_VERSION_MAJOR * 10000 + LIBASN1_VERSION_MINOR * 100 + LIBASN1_VERSION_PATCH)

#endif /* LIBASN1_ASN1VERSION_H */
