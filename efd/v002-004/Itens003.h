#pragma once

// The rules of the 2010 file (COD_VER 003) that several of its records share.

#include <string>

namespace efd003 {

// The text note `n` addressed to the tax authority (informacoes_adicionais_fisco) as 0450 declares
// it and C110 repeats it: accents removed, line breaks blanked, trimmed and cut to the field.
inline std::string SqlTextoFisco(const std::string& n) {
    return "trim(substr(trim(norda.tira_acento(translate(" + n +
           ".informacoes_adicionais_fisco, E'\\r\\n', '  '))), 1, 255))";
}

// The complementary text of note `n` (observacoes) as 0460 declares it: without line breaks or
// accents, trimmed and cut to the field; and whether the note has one, the one test of the
// observation pass, 0460 and the COD_OBS that name it (an empty or blank text is none).
inline std::string SqlTextoObservacao(const std::string& n) {
    return "trim(substr(norda.tira_acento(translate(" + n + ".observacoes, E'\\r\\n', '  ')), 1, 255))";
}
inline std::string SqlTemObservacao(const std::string& n) {
    return "nullif(" + SqlTextoObservacao(n) + ", '') IS NOT NULL";
}

} // namespace efd003
