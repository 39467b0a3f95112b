/*
 * Reads the file header's fields from fixed offsets, with one layout for Word 4-5 and a shorter
 * one for Word 3, and gives the import steps a way to log a failure and return its result in one
 * statement.
 */
#include "word/word5Format.h"

#include "word/wordImportState.h"

Word5Fib ReadWord45Fib(const Word5Bytes &file)
{
    Word5Fib fib;
    fib.ident = file.u16(0);
    fib.nFib = file.u16(2);
    // One bit of the word decides here; in the Word 3 layout any nonzero value does.
    fib.complex = (file.u16(10) & 0x2000) != 0;
    fib.fcMin = file.u32(20);
    fib.ccpText = file.u32(36);
    fib.ccpFtn = file.u32(40);
    fib.ccpHdd = file.u32(44);
    fib.fcStshf = file.u32(70);
    fib.fcPlcfbteChpx = file.u32(118);
    fib.cbPlcfbteChpx = file.u16(122);
    fib.fcPlcfbtePapx = file.u32(124);
    fib.cbPlcfbtePapx = file.u16(128);
    fib.fcDop = file.u32(154);
    fib.cbDop = file.u16(158);
    fib.fcClx = file.u32(172);
    fib.cbClx = file.u16(176);
    fib.cpnBteChp = file.u16(184);
    fib.cpnBtePap = file.u16(186);
    fib.fcSttbfFfn = file.u32(194);
    fib.cbSttbfFfn = file.u16(198);
    return fib;
}

// Fields this layout does not fill keep their initial values.
Word5Fib ReadWord3Fib(const Word5Bytes &file)
{
    Word5Fib fib;
    fib.ident = file.u16(0);
    fib.complex = file.u16(10) != 0;
    fib.fcClx = file.u32(114);
    fib.cbClx = file.u16(118);
    fib.fcMin = file.u32(120);
    fib.ccpText = file.u32(124);
    return fib;
}

Word5Result Word5Failure(int code, Word5Result result)
{
    LogWordImportFailure(code);
    return result;
}
