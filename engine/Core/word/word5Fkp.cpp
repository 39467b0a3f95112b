#include "word/word5Fkp.h"

namespace {

constexpr uint32_t kCrunByte = kWord5PageBytes - 1;

} // namespace

std::optional<Word5FkpRun> FindWord5FkpRun(const Word5Bytes &file, const Word5Plc &binTable, uint32_t fc,
                                           Word5FkpKind kind, bool *binFound)
{
    const std::optional<uint32_t> bin = binTable.find(fc);
    *binFound = bin.has_value();
    if (!bin || !file.has(binTable.entryOffset(*bin), 2))
        return std::nullopt;
    const uint32_t page = uint32_t(file.u16(binTable.entryOffset(*bin))) * kWord5PageBytes;
    if (!file.has(page, kWord5PageBytes))
        return std::nullopt;
    const uint32_t crun = file.u8(page + kCrunByte);
    // rgfc and the offsets must leave the crun byte alone.
    if (crun == 0 || 4 * (crun + 1) + crun > kCrunByte)
        return std::nullopt;
    const auto rgfc = [&](uint32_t k) { return file.u32(page + 4 * k); };
    if (fc >= rgfc(crun))
        return std::nullopt;
    // Below rgfc[1] is run 0, whatever rgfc[0] says.
    uint32_t run = 0;
    while (run + 1 < crun && rgfc(run + 1) <= fc)
        ++run;
    Word5FkpRun found{page, rgfc(run + 1), 0, 0};
    const uint32_t wordOffset = file.u8(page + 4 * (crun + 1) + run);
    if (wordOffset == 0)
        return found;
    const uint32_t at = page + 2 * wordOffset;
    const uint32_t length = kind == Word5FkpKind::kParagraphs ? 2u * file.u8(at) : file.u8(at);
    // A PAPX or CHPX that would run past its page is not read.
    if (2 * wordOffset + 1 + length > kCrunByte)
        return std::nullopt;
    found.grpprlOffset = at + 1;
    found.grpprlLength = length;
    return found;
}
