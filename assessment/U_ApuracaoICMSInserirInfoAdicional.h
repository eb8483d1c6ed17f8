#pragma once
// The additional information of an ICMS adjustment entry: the collection document or the process
// behind it, edited on the entry editor's information row.

#include "frame/C_DetailGrid5.h"
#include "platform/ui/DataControls.h"

class TF_ApuracaoICMSInserirCadHistorico;

class TF_ApuracaoICMSInserirInfoAdicional : public TF_DetailGrid5 {
public:
    explicit TF_ApuracaoICMSInserirInfoAdicional(ui::Component* owner);
    std::string ClassName() const override { return "TF_ApuracaoICMSInserirInfoAdicional"; }

    ui::DBEdit* DBEDocArrecadacao;
    ui::DBEdit* DBENumeroProcesso;
    ui::DBComboBox* RxDBCOrigem;
    ui::DBMemo* DBMDesc;
    ui::DBMemo* DBMComplementar;

    void B_GravaClick(ui::Object* Sender) override;

private:
    TF_ApuracaoICMSInserirCadHistorico* editor_;
};
