#include "declarations/common/ArquivoDeclaracao.h"

#include "platform/text/Cp1252.h"
#include "platform/text/Latin1Xml.h"

namespace declaracoes {

namespace {

constexpr std::size_t kBuffer = 64 * 1024;

} // namespace

ArquivoDeclaracao::ArquivoDeclaracao(std::string caminho, OpcoesArquivo opcoes)
    : caminho_(std::move(caminho)), opcoes_(opcoes),
      arquivo_(caminho_, opcoes.acrescentar ? io::AtomicFile::Start::WithTarget : io::AtomicFile::Start::Empty) {}

// Without Concluir() the AtomicFile abandons the new file and the target stays as it was.
ArquivoDeclaracao::~ArquivoDeclaracao() = default;

void ArquivoDeclaracao::Linha(std::string_view texto) {
    if (concluido_) throw std::logic_error("a line after the file was concluded: " + caminho_);
    std::string bytes = opcoes_.codificacao == Codificacao::Cp1252 ? text::toCp1252(texto) : text::toLatin1Xml(texto);
    // Without a line end after the last line, each line end is written when the next line comes.
    if (opcoes_.fimNaUltimaLinha) {
        buffer_ += bytes;
        buffer_ += "\r\n";
    } else {
        if (linhas_ > 0) buffer_ += "\r\n";
        buffer_ += bytes;
    }
    ++linhas_;
    if (buffer_.size() >= kBuffer) esvazia();
}

void ArquivoDeclaracao::esvazia() {
    arquivo_.write(buffer_);
    buffer_.clear();
}

void ArquivoDeclaracao::Concluir() {
    esvazia();
    arquivo_.commit();
    concluido_ = true;
}

} // namespace declaracoes
