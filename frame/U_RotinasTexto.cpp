#include "frame/U_RotinasTexto.h"

#include "platform/text/Cp1252.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Blanks and control characters at both ends, as the platform's Trim removes them.
std::string trimControls(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

// Characters, not bytes: a fixed-width field of an ANSI file counts "ç" once.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace

EInOutError::EInOutError(int errorCode)
    : std::runtime_error("I/O error " + std::to_string(errorCode)), errorCode_(errorCode) {}

TextFile::~TextFile() {
    // A destructor cannot report; callers that care close the file themselves.
    try {
        CloseFile();
    } catch (...) {
    }
}

void TextFile::open(const std::string& path, int flags) {
    if (IsOpen()) CloseFile();
    const int fd = ::open(path.c_str(), flags | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) throw EInOutError(errno);
    fd_ = fd;
    path_ = path;
    buffer_.clear();
    failed_ = 0;
}

void TextFile::Rewrite(const std::string& path) {
    open(path, O_CREAT | O_TRUNC);
}

void TextFile::Append(const std::string& path) {
    open(path, O_APPEND);
}

void TextFile::SetTextBuf(std::size_t size) {
    Flush();
    bufferSize_ = size == 0 ? 1 : size;
}

void TextFile::requireOpen() const {
    if (!IsOpen()) throw EInOutError(EBADF);
    if (failed_) throw EInOutError(failed_);
}

void TextFile::put(std::string_view bytes) {
    requireOpen();
    buffer_.append(bytes);
    if (buffer_.size() >= bufferSize_) Flush();
}

void TextFile::Write(std::string_view text) {
    requireOpen();
    put(text::toCp1252(text));
}

void TextFile::WriteLn(std::string_view text) {
    requireOpen();
    std::string bytes = text::toCp1252(text);
    bytes += "\r\n";
    put(bytes);
}

void TextFile::Flush() {
    if (!IsOpen() || buffer_.empty()) return;
    if (failed_) throw EInOutError(failed_);
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failed_ = errno;
            buffer_.erase(0, done);
            throw EInOutError(failed_);
        }
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

void TextFile::CloseFile() {
    if (!IsOpen()) return;
    int error = failed_;
    if (!error) {
        try {
            Flush();
        } catch (const EInOutError& e) {
            error = e.ErrorCode();
        }
    }
    if (::close(fd_) != 0 && !error) error = errno;
    fd_ = -1;
    buffer_.clear();
    failed_ = 0;
    if (error) throw EInOutError(error);
}

void GravaLinhaArquivo(const FonteLinha& Fonte, int Quantidade, const std::string& Separador, TextFile& Arquivo,
                       int Tipo) {
    const bool trim = !trimControls(Separador).empty() && (Tipo == 1 || Tipo == 9);
    if (Tipo == 1) Arquivo.Write(Separador);
    if (Quantidade > 0) {
        for (int i = 0; i < Quantidade; ++i) {
            const std::string t = Fonte.TextoColuna(i);
            Arquivo.Write(trim ? trimControls(t) : t);
            if (!(Tipo == 0 && i == Quantidade - 1)) Arquivo.Write(Separador);
        }
    } else {
        for (int i = 0;; ++i) {
            const std::string t = Fonte.TextoColuna(i);
            if (t == "#FIM#") break;
            Arquivo.Write(trim ? trimControls(t) : t);
            Arquivo.Write(Separador);
        }
    }
    Arquivo.WriteLn();
}

namespace {

class FonteQuery : public FonteLinha {
public:
    explicit FonteQuery(db::Query& q) : q_(q) {}
    std::string TextoColuna(int indice) const override { return q_.Fields(indice).AsString(); }

private:
    db::Query& q_;
};

} // namespace

void GravaLinhaArquivo(db::Query& Query, int Quantidade, const std::string& Separador, TextFile& Arquivo, int Tipo) {
    GravaLinhaArquivo(FonteQuery(Query), Quantidade, Separador, Arquivo, Tipo);
}

std::string TiraBrancosDireita(const std::string& Texto) {
    const auto e = Texto.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : Texto.substr(0, e + 1);
}

std::string TiraBrancosEsquerda(const std::string& Texto) {
    const auto b = Texto.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : Texto.substr(b);
}

std::string TiraBrancos(const std::string& Texto) {
    return TiraBrancosEsquerda(TiraBrancosDireita(Texto));
}

std::string CompletaDireita(const std::string& Texto, int Tamanho) {
    std::string t = TiraBrancos(Texto);
    const auto length = static_cast<long long>(characters(t));
    if (Tamanho > length) t.append(static_cast<std::size_t>(Tamanho - length), ' ');
    return t;
}

std::string RepeteCaractere(char Caractere, int Quantidade) {
    return Quantidade > 0 ? std::string(static_cast<std::size_t>(Quantidade), Caractere) : std::string();
}

std::string Espacos(int Quantidade) {
    return RepeteCaractere(' ', Quantidade);
}

TDataHoraDecodificada DecodificaDataHora(text::DateTime DataHora) {
    const auto p = text::splitDateTime(DataHora);
    TDataHoraDecodificada d;
    d.Ano = static_cast<std::uint16_t>(p.year);
    d.Mes = static_cast<std::uint16_t>(p.month);
    d.Dia = static_cast<std::uint16_t>(p.day);
    d.Hora = static_cast<std::uint16_t>(p.hour);
    d.Minuto = static_cast<std::uint16_t>(p.minute);
    d.Segundo = static_cast<std::uint16_t>(p.second);
    d.Milissegundo = static_cast<std::uint16_t>(p.microsecond / 1000);
    return d;
}

text::DateTime PrimeiroDiaMes(text::DateTime Data) {
    const auto p = text::splitDateTime(Data);
    return text::makeDateTime(p.year, p.month, 1);
}

text::DateTime UltimoDiaMes(text::DateTime Data) {
    const auto p = text::splitDateTime(Data);
    const int year = p.month == 12 ? p.year + 1 : p.year;
    const int month = p.month == 12 ? 1 : p.month + 1;
    return text::makeDateTime(year, month, 1) - std::chrono::days{1};
}

db::Variant NVL(const db::Variant& Valor, const db::Variant& Padrao) {
    return Valor.isNull() ? Padrao : Valor;
}
