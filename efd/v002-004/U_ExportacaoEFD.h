#pragma once

// The EFD ICMS/IPI exporter of COD_VER "003" (the files of periods up to the end of 2010): the 2011
// window over the 2010 layout, with its one period guard, its two-list inconsistency report and its
// own question. Its company list and path take no F3: a window started from the workbench keeps the
// list and the path it was given. (In this namespace: the plug-in's shared window base already
// bears the unit's class name.)

#include "efd/v002-004/U_ExportacaoEFD203.h"

#include <string>

namespace efd003 {

// The report's question of this layout.
inline constexpr const char* kPerguntaInconsistencias =
    "O arquivo foi gerado com algumas inscrições de entidades erradas e/ou Códigos de NCM nulos! deseja "
    "visualizá-las ?";

// The report's lists of the 2010 file: the participants with an invalid registration and the items
// without NCM (there are no fiscal printers' notes).
std::string SqlInconsistencias();

class TF_ExportacaoEFD : public TF_ExportacaoEFD203 {
public:
    explicit TF_ExportacaoEFD(ui::Component* AOwner);

protected:
    // The window of an older layout derived from this one (`leiaute` outlives it), its caption, form
    // name and inventory panel.
    TF_ExportacaoEFD(ui::Component* AOwner, const efd::Layout& leiaute, const std::string& caption,
                     const std::string& formName, const efd316::DesenhoInventario& inventario);

    void ConferePeriodo(text::DateTime inicio, text::DateTime fim) override;
};

// The window the workbench opened last for code "003" (the factory keeps it here while it is shown).
extern TF_ExportacaoEFD* F_ExportacaoEFD;

} // namespace efd003
