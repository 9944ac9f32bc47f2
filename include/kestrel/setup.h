/* The job setup entry of libkestrel and the setup record it exchanges with
 * the print layer. Usable from C and C++:
 *
 *     #include <kestrel/setup.h>
 *     cc prog.c $(pkg-config --cflags --libs kestrel)
 */
#ifndef KESTREL_SETUP_H
#define KESTREL_SETUP_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The setup of one printer or one print job: one contiguous block made of
 * this fixed part (XQEM_SETUP_FIXED_SIZE bytes) and, right after it,
 * nDataLength bytes of PPD option state. Integers are in the machine's byte
 * order; the byte offset of each field is given on its left. */
typedef struct XQemPrinterSetup {
    /*   0 */ uint16_t nLanguageLevel;  /* PostScript level in use */
    /*   2 */ uint16_t nLowestLevel;    /* lowest level the printer accepts */
    /*   4 */ uint16_t nHighestLevel;   /* highest level the printer accepts */
    /*   6 */ uint16_t nDepth;          /* colour depth in bits */
    /*   8 */ uint16_t nColorSpace;     /* 1 colour, 0 grey */
    /*  10 */ uint8_t nBmpCompression;  /* 1 when bitmaps are sent compressed */
    /*  11 */ uint8_t nReserved1;       /* zero */
    /*  12 */ uint16_t nInputSlot;      /* position of the chosen "InputSlot" value */
    /*  14 */ uint16_t nPaper;          /* paper code; XQEM_PAPER_USER: width and height */
    /*  16 */ uint32_t nPaperWidth;     /* hundredths of a millimetre */
    /*  20 */ uint32_t nPaperHeight;    /* hundredths of a millimetre */
    /*  24 */ uint16_t nOrientation;    /* XQEM_ORIENTATION_PORTRAIT or _LANDSCAPE */
    /*  26 */ uint16_t nReserved2;      /* zero */
    /*  28 */ int32_t nScale;           /* percent */
    /*  32 */ char aReserved[260];      /* zero; the printer layer's */
    /* 292 */ char aPortName[256];      /* queue name, NUL-terminated */
    /* 548 */ char aPPDName[32];        /* driver (PPD base name), NUL-terminated */
    /* 580 */ uint32_t nDataLength;     /* bytes of option data after the fixed part */
} XQemPrinterSetup;

#define XQEM_SETUP_FIXED_SIZE 584u

/* The paper code meaning "the paper is given by the width and height". */
#define XQEM_PAPER_USER 8u
#define XQEM_ORIENTATION_PORTRAIT 0u
#define XQEM_ORIENTATION_LANDSCAPE 1u

/* Runs the printer setup dialog on a copy of the job's setup. After OK it
 * answers a new block with the changed settings, which the caller owns and
 * frees with Qem_FreeSetup; after Cancel it answers NULL. The caller's
 * block is never changed and nothing is written to the printer-defaults
 * file. The caller's block may come from any allocator. */
XQemPrinterSetup* Qem_SetupPrinterDriver(XQemPrinterSetup* setup);

/* Frees a block answered by Qem_SetupPrinterDriver; NULL is ignored. */
void Qem_FreeSetup(XQemPrinterSetup* setup);

#ifdef __cplusplus
}
#endif

#endif
