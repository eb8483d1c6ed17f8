#include "platform/i18n/DialogTexts.h"

namespace i18n {

std::string_view keyOf(DialogText text) {
    switch (text) {
    case DialogText::Warning:
        return "Warning";
    case DialogText::Error:
        return "Error";
    case DialogText::Information:
        return "Information";
    case DialogText::Confirm:
        return "Confirm";
    case DialogText::Yes:
        return "Yes";
    case DialogText::No:
        return "No";
    case DialogText::OK:
        return "OK";
    case DialogText::Cancel:
        return "Cancel";
    case DialogText::Abort:
        return "Abort";
    case DialogText::Retry:
        return "Retry";
    case DialogText::Ignore:
        return "Ignore";
    case DialogText::All:
        return "All";
    case DialogText::NoToAll:
        return "No To All";
    case DialogText::YesToAll:
        return "Yes To All";
    case DialogText::Help:
        return "Help";
    case DialogText::Close:
        return "Close";
    }
    return "";
}

const Table& dialogTexts() {
    static const Table table = [] {
        Table t("siLang_Dialogs");
        t.Dialog("Warning", "Advertência", "Advertencia", "Warning")
            .Dialog("Error", "Erro", "Error", "Error")
            .Dialog("Information", "Informação", "Información", "Information")
            .Dialog("Confirm", "Confirmação", "Confirmar", "Confirm")
            .Dialog("Yes", "&Sim", "&Sí", "&Yes")
            .Dialog("No", "&Não", "&No", "&No")
            .Dialog("OK", "OK", "OK", "OK")
            .Dialog("Cancel", "Cancelar", "Cancelar", "Cancel")
            .Dialog("Abort", "&Abortar", "&Abortar", "&Abort")
            .Dialog("Retry", "&Repetir", "&Reintente", "&Retry")
            .Dialog("Ignore", "&Ignorar", "&Pasar por alto", "&Ignore")
            .Dialog("All", "&Todos", "&Todo", "&All")
            .Dialog("No To All", "N&ão para todos", "N&o a todo", "N&o to All")
            .Dialog("Yes To All", "Sim para &todos", "Sí &a todo", "Yes to &All")
            .Dialog("Help", "A&juda", "&Ayudar", "&Help")
            .Dialog("Close", "&Fechar", "&Cerrar", "&Close");
        return t;
    }();
    return table;
}

std::string dialogText(DialogText text) {
    return dialogTexts().Text(keyOf(text), property::Dialog);
}

std::string dialogText(DialogText text, Language language) {
    return dialogTexts().Text(keyOf(text), property::Dialog, language);
}

} // namespace i18n
