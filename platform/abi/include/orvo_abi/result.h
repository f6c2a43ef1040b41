/* Result codes shared by the host and its modules.
 * A code is an unsigned 32-bit value: 0 is success and a set top bit is failure;
 * ZR_FAILED is the only failure test. Yes/no questions answer ZR_YES (0) or ZR_NO (1). */
#ifndef ORVO_ABI_RESULT_H
#define ORVO_ABI_RESULT_H

#include <stdint.h>

typedef uint32_t ZrResult;

#define ZR_OK                   ((ZrResult)0x00000000u)
#define ZR_YES                  ((ZrResult)0x00000000u)
#define ZR_NO                   ((ZrResult)0x00000001u)

#define ZR_E_FAILED             ((ZrResult)0x80000000u)
#define ZR_E_NOTIMPL            ((ZrResult)0x80000001u)
#define ZR_E_OUTOFMEMORY        ((ZrResult)0x80000002u)
#define ZR_E_INVALID            ((ZrResult)0x80000003u)
#define ZR_E_NOINTERFACE        ((ZrResult)0x80000004u)
#define ZR_E_ABORT              ((ZrResult)0x80000007u)
#define ZR_E_NOOBJECT           ((ZrResult)0x80000009u)
#define ZR_E_OUTOFRANGE         ((ZrResult)0x80000015u)
#define ZR_E_NOTFOUND           ((ZrResult)0x80000017u)
#define ZR_E_DISABLED           ((ZrResult)0x80000019u)
#define ZR_E_BADVIEWTYPE        ((ZrResult)0x8000001Cu)   /* view type above 3 */
#define ZR_E_SHORTBUFFER        ((ZrResult)0x8000001Eu)
#define ZR_E_BUSY               ((ZrResult)0x80000020u)   /* generation under way */
#define ZR_E_READ               ((ZrResult)0x84000001u)
#define ZR_E_ARG_UNSET          ((ZrResult)0x84800002u)
#define ZR_E_CMD_DISABLED       ((ZrResult)0x84800004u)
#define ZR_E_CMD_EXECFLAGS      ((ZrResult)0x8480001Bu)   /* a command's execute-flags test */
#define ZR_E_CLIP_SILENT        ((ZrResult)0x86000001u)   /* clip refused, silently */

/* Not a failure: a block read stopped with its buffer full and more text follows. */
#define ZR_BLOCK_MORE           ((ZrResult)0x0400001Cu)

/* Log entry kinds carried by log entries (not failures, except the error kind). */
#define ZR_LOG_INFO             ((ZrResult)0x00000001u)
#define ZR_LOG_WARNING          ((ZrResult)0x00000002u)
#define ZR_LOG_ERROR            ((ZrResult)0x80000000u)

#define ZR_FAILED(code)         ((((ZrResult)(code)) & 0x80000000u) != 0)
#define ZR_SUCCEEDED(code)      (!ZR_FAILED(code))

#endif
