#pragma once

// The file of a declaration. Lines go to a new file beside the target, which takes the target's
// place only when Concluir() is called: a run that fails or stops leaves the earlier file exactly
// as it was, and no half-written declaration is ever stamped or stored as generated.

#include "platform/io/AtomicFile.h"

#include <memory>
#include <string>
#include <string_view>

namespace declaracoes {

enum class Codificacao {
    Cp1252,   // the workstation's code page; a character it lacks raises text::EncodingError
    Latin1Xml // ISO-8859-1, other characters as XML character references
};

struct OpcoesArquivo {
    Codificacao codificacao = Codificacao::Cp1252;
    // false: the last line has no CR LF (the Sintegra file).
    bool fimNaUltimaLinha = true;
    // true: the lines go after the file's present content, which must exist.
    bool acrescentar = false;
};

class ArquivoDeclaracao {
public:
    // Raises io::FileError when the folder refuses the file (a bad path, no access).
    explicit ArquivoDeclaracao(std::string caminho, OpcoesArquivo opcoes = {});
    ~ArquivoDeclaracao();
    ArquivoDeclaracao(const ArquivoDeclaracao&) = delete;
    ArquivoDeclaracao& operator=(const ArquivoDeclaracao&) = delete;

    // One line, given in UTF-8.
    void Linha(std::string_view texto);
    // Lines written so far.
    int Linhas() const { return linhas_; }
    // Puts the file in place; raises io::FileError and keeps the earlier file when that fails.
    void Concluir();
    bool Concluido() const { return concluido_; }
    const std::string& Caminho() const { return caminho_; }

private:
    void esvazia();

    std::string caminho_;
    OpcoesArquivo opcoes_;
    io::AtomicFile arquivo_;
    std::string buffer_;
    int linhas_ = 0;
    bool concluido_ = false;
};

} // namespace declaracoes
