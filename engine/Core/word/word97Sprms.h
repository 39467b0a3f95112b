#pragma once

#include "word/word97Context.h"

#include <cstddef>
#include <cstdint>

// The sprm handlers that live with what they change, for the interpreter.

// Table sprms: into the row record of the shared import state.
void ApplyTableSprm(WordImportContext &context, uint16_t sprm, const uint8_t *operand, size_t size);

// Style sprms: a paragraph's style (sprmPIstd), a run's character style
// (sprmCIstd) and the permutation of character styles (sprmCIstdPermute).
void ApplyParagraphStyle(WordImportContext &context, uint16_t istd);
void ApplyCharacterStyle(WordImportContext &context, uint16_t istd);
void ApplyStylePermutation(WordImportContext &context, const uint8_t *operand, size_t size);
