#pragma once
// The fiscal documents of the month the database finds inconsistent for the ICMS/IPI assessment,
// listed read-only for the clerk before the files are generated.
#include "frame/C_Print_Form5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Grid.h"

class TF_Documentos_Inconsistentes : public TF_Print_Form5 {
public:
    explicit TF_Documentos_Inconsistentes(ui::Component* owner);
    std::string ClassName() const override { return "TF_Documentos_Inconsistentes"; }

    db::Query Q_DocumentosInconsistentes{"Data_Base"};
    db::DataSource DS_DocumentosInconsistentes{Q_DocumentosInconsistentes};
    ui::TableView* DBTVDocInconsistentes;

    void FormShow(ui::Object* Sender) override;
    void Q_DocumentosInconsistentesBeforeOpen(db::Query& DataSet);
};
