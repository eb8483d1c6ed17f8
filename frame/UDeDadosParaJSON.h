#pragma once
// The field mapping between the boleto data's columns and the JSON fields of the outside boleto
// registration service, built once when the library loads for a client of that service.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace frame {

enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(std::string ANomeColunaDataSet, std::string ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
        : NomeColunaDataSet(std::move(ANomeColunaDataSet)), NomeColunaAPI(std::move(ANomeColunaAPI)),
          TipoDoCampoJSON(ATipoDoCampoJSon) {}

    std::string NomeColunaDataSet;
    std::string NomeColunaAPI;
    TJSONTipoCampo TipoDoCampoJSON;
};

// A list of key texts, each with the mapping it owns; unsorted, duplicates allowed, in the order
// the entries were added.
class TListaMapeamento {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    const std::string& Strings(int index) const { return itens_.at(static_cast<size_t>(index)).first; }
    const TDeDadosParaJSON& Objects(int index) const { return *itens_.at(static_cast<size_t>(index)).second; }
    // The first entry with this key, -1 when none.
    int IndexOf(std::string_view key) const;
    void AddObject(std::string key, std::unique_ptr<TDeDadosParaJSON> mapping);

private:
    std::vector<std::pair<std::string, std::unique_ptr<TDeDadosParaJSON>>> itens_;
};

// Built by IniciaDeDadosParaJSON, freed by FinalizaDeDadosParaJSON; null outside that span.
extern const TListaMapeamento* CamposBoleto;
extern const TListaMapeamento* CamposImpressao;
extern const TListaMapeamento* CamposCedente;
extern const TListaMapeamento* CamposConta;
extern const TListaMapeamento* CamposConvenio;

// The load step of the unit: the five lists, in order. Runs once; a second call keeps them.
void IniciaDeDadosParaJSON();
// The unload step: frees every list and clears its reference.
void FinalizaDeDadosParaJSON();

} // namespace frame
