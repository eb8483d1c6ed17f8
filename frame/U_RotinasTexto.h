#pragma once

// Free text and date routines, and the fiscal line writer that every statutory text file goes
// through.

#include "platform/db/Query.h"
#include "platform/io/AtomicFile.h"
#include "platform/db/Variant.h"
#include "platform/text/PlatformText.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The platform's input/output error: a write, flush or close of a text file failed. The text says
// which file and the system's reason when it is known, else "I/O error N".
class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(int errorCode, const std::string& message = {});
    // The operating system's error number (EBADF when the file is not open).
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

// A statutory text file as the platform's text files write it: the program's UTF-8 texts go out in
// code page 1252 (a character the code page lacks raises text::EncodingError), WriteLn ends the line
// with CR LF. Writes are buffered; a failure of the file raises EInOutError at the write that reaches
// the disk, and every later write raises too.
// The file is written through io::AtomicFile: the target changes only when CloseFile succeeds. A
// failed file, one dropped with Discard or one destroyed while open leaves the earlier file as it was.
class TextFile {
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Creates the file anew (an existing one is replaced at CloseFile).
    void Rewrite(const std::string& path);
    // Opens an existing file for writing at its end; a missing file is an error, as on the platform.
    void Append(const std::string& path);
    bool IsOpen() const { return file_.has_value(); }
    const std::string& FileName() const { return path_; }

    // Bytes kept before they go to the disk; 1 sends every write at once.
    void SetTextBuf(std::size_t size);

    void Write(std::string_view text);
    void WriteLn(std::string_view text = {});
    void Flush();
    // Flushes and puts the file in place; closing a closed file does nothing.
    void CloseFile();
    // Flushes, syncs and closes the new file, not yet in place: CloseFile then only renames it. Raises
    // what failed, the new file dropped and the earlier one kept.
    void FinishFile();
    // Drops what was written: the earlier file stays.
    void Discard();

private:
    void open(const std::string& path, io::AtomicFile::Start start);
    void requireOpen() const;

    std::optional<io::AtomicFile> file_;
    std::string path_;
    std::string buffer_;
    std::size_t bufferSize_ = 64 * 1024;
    int failed_ = 0; // errno of the first failure
    std::string failure_; // and its text
};

struct TDataHoraDecodificada {
    std::uint16_t Ano = 0;
    std::uint16_t Mes = 0;
    std::uint16_t Dia = 0;
    std::uint16_t Hora = 0;
    std::uint16_t Minuto = 0;
    std::uint16_t Segundo = 0;
    std::uint16_t Milissegundo = 0;
};

// A row the writer can take from any source (a query, or one whose fields are formatted on the way):
// the text of each column of its current row.
class FonteLinha {
public:
    virtual ~FonteLinha() = default;
    // The text of column `indice` (0-based); a column the source does not have raises.
    virtual std::string TextoColuna(int indice) const = 0;
};

// Writes the current row of Query as one line of Arquivo. Quantidade > 0: the first Quantidade
// columns; otherwise every column before the first whose text is "#FIM#". Tipo 1 writes a leading
// separator; Tipo 1 and 9 trim the column texts when the separator is not blank; every column is
// followed by Separador except the last counted one with Tipo 0. The line ends with CR LF.
void GravaLinhaArquivo(db::Query& Query, int Quantidade, const std::string& Separador, TextFile& Arquivo, int Tipo);
void GravaLinhaArquivo(const FonteLinha& Fonte, int Quantidade, const std::string& Separador, TextFile& Arquivo,
                       int Tipo);

// Each "|" and each control character inside a value becomes a blank: a value of a delimited file
// never adds a field or a line.
std::string LimpaValor(std::string valor);

std::string CompletaDireita(const std::string& Texto, int Tamanho);
std::string TiraBrancos(const std::string& Texto);
std::string TiraBrancosEsquerda(const std::string& Texto);
std::string TiraBrancosDireita(const std::string& Texto);
std::string RepeteCaractere(char Caractere, int Quantidade);
std::string Espacos(int Quantidade);
TDataHoraDecodificada DecodificaDataHora(text::DateTime DataHora);
text::DateTime PrimeiroDiaMes(text::DateTime Data);
text::DateTime UltimoDiaMes(text::DateTime Data);
db::Variant NVL(const db::Variant& Valor, const db::Variant& Padrao);
