#pragma once

// Where every part of the GIA file comes from: one select per query of the form, returning the
// fields of its record as raw values in layout order (their formats are declared with the records),
// then the auxiliary columns the generator reads. The 0210 form is the same generator over other
// sources.

#include <string>

namespace gia {

struct FontesGIA {
    // The company's state, when the user may see the company.
    std::string Empresa;

    // The record-type text.
    std::string RegistroMestre;           // 01
    std::string CabecalhoDocumentoFiscal; // 05
    std::string CFOP;                     // 10
    std::string DetalhesInterestaduais;   // 14, per 10 line (:CFOP)
    std::string CR18;                     // 18, per outgoing 14 line (:CFOP, :UF)
    std::string Ocorrencias;              // 20
    std::string Ressarcimento;            // 25 to 28, per 20 line
    std::string DipamB;                   // 30
    std::string CR31;                     // 31

    // The MS lines.
    std::string CabecalhoGia;           // the five leading fields and line 00
    std::string Operacoes;              // 01
    std::string ApuracaoICMS;           // 02
    std::string ApuracaoIcmsST;         // 03
    std::string DiferencialAliquota;    // 04
    std::string ApuracaoOutrosCreditos; // 51
    std::string ApuracaoDeducoes;       // 52, prepared and never written

    // The MT document.
    std::string GERAL;
    std::string ESTOQUE;
    std::string APURACAO;
    std::string ENTRADASSAIDAS;
    std::string AnexoI;
    std::string ANEXOIII_ENTRADA;
    std::string ANEXOIII_SAIDA;
    std::string ANEXOVI;
};

// TF_ExportacaoNovaGIA
const FontesGIA& FontesNovaGIA();
// TF_ExportacaoNovaGIA0210: the notes of the company group, the adjustment codes' GIA flags.
const FontesGIA& FontesNovaGIA0210();

} // namespace gia
