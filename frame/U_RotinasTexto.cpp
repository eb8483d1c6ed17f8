#include "frame/U_RotinasTexto.h"

#include "platform/text/Cp1252.h"
#include "platform/text/Strings.h"

#include <cerrno>
#include <chrono>

namespace {

// Characters, not bytes: a fixed-width field of an ANSI file counts "ç" once.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The last steps of a file: what fails drops the new file and raises EInOutError.
template <class Passos>
void terminando(TextFile& arquivo, Passos passos) {
    try {
        passos();
    } catch (const EInOutError&) {
        arquivo.Discard();
        throw;
    } catch (const io::FileError& e) {
        arquivo.Discard();
        throw EInOutError(e.code(), e.what());
    }
}

} // namespace

EInOutError::EInOutError(int errorCode, const std::string& message)
    : std::runtime_error(message.empty() ? "I/O error " + std::to_string(errorCode) : message), errorCode_(errorCode) {}

TextFile::~TextFile() = default; // an open file is abandoned with its AtomicFile

void TextFile::open(const std::string& path, io::AtomicFile::Start start) {
    CloseFile(); // as on the platform, an open file is closed first
    try {
        file_.emplace(path, start);
    } catch (const io::FileError& e) {
        throw EInOutError(e.code(), e.what());
    }
    path_ = path;
}

void TextFile::Rewrite(const std::string& path) {
    open(path, io::AtomicFile::Start::Empty);
}

void TextFile::Append(const std::string& path) {
    open(path, io::AtomicFile::Start::WithTarget);
}

void TextFile::SetTextBuf(std::size_t size) {
    Flush();
    bufferSize_ = size == 0 ? 1 : size;
}

void TextFile::requireOpen() const {
    if (!IsOpen()) throw EInOutError(EBADF);
    if (failed_) throw EInOutError(failed_, failure_);
}

// Straight into the buffer: a line of a large file is many small writes. A text the code page cannot
// hold leaves the buffer as it was.
void TextFile::Write(std::string_view text) {
    requireOpen();
    text::appendCp1252(buffer_, text);
    if (buffer_.size() >= bufferSize_) Flush();
}

void TextFile::WriteLn(std::string_view text) {
    requireOpen();
    const std::size_t antes = buffer_.size();
    text::appendCp1252(buffer_, text);
    try {
        buffer_ += "\r\n";
    } catch (...) {
        buffer_.resize(antes);
        throw;
    }
    if (buffer_.size() >= bufferSize_) Flush();
}

void TextFile::Flush() {
    if (!IsOpen() || buffer_.empty()) return;
    requireOpen();
    try {
        file_->write(buffer_);
    } catch (const io::FileError& e) {
        failed_ = e.code();
        failure_ = e.what();
        buffer_.clear();
        throw EInOutError(failed_, failure_);
    }
    buffer_.clear();
}

void TextFile::CloseFile() {
    if (!IsOpen()) return;
    terminando(*this, [&] {
        Flush();
        file_->commit();
    });
    Discard();
}

void TextFile::FinishFile() {
    requireOpen();
    terminando(*this, [&] {
        Flush();
        file_->close();
    });
}

void TextFile::Discard() {
    file_.reset();
    buffer_.clear();
    failed_ = 0;
    failure_.clear();
}

void GravaLinhaArquivo(const FonteLinha& Fonte, int Quantidade, const std::string& Separador, TextFile& Arquivo,
                       int Tipo) {
    const bool trim = !text::TrimView(Separador).empty() && (Tipo == 1 || Tipo == 9);
    if (Tipo == 1) Arquivo.Write(Separador);
    if (Quantidade > 0) {
        for (int i = 0; i < Quantidade; ++i) {
            const std::string t = Fonte.TextoColuna(i);
            Arquivo.Write(trim ? text::TrimView(t) : std::string_view(t));
            if (!(Tipo == 0 && i == Quantidade - 1)) Arquivo.Write(Separador);
        }
    } else {
        for (int i = 0;; ++i) {
            const std::string t = Fonte.TextoColuna(i);
            if (t == "#FIM#") break;
            Arquivo.Write(trim ? text::TrimView(t) : std::string_view(t));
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

namespace {
bool controle(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}
} // namespace

std::string LimpaValor(std::string v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        const auto c = static_cast<unsigned char>(v[i]);
        if (c == '|' || controle(c)) {
            v[i] = ' ';
        } else if (c == 0xC2 && i + 1 < v.size() && static_cast<unsigned char>(v[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(v[i + 1]) <= 0x9F) {
            // U+0080 to U+009F, the second set of control characters.
            v.replace(i, 2, " ");
        }
    }
    return v;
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
