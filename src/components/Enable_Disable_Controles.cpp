/*
 * Disables a widget tree while recording how to undo it, and restores it later.
 * `Disable_Controles` walks the non-window descendants depth first. It stores each one, with its
 * own enabled flag, from index 1 of `controles.control`, and disables it unless it is the kept
 * widget or a skipped label. `Enable_Controles` must then be given that same record to put each
 * flag back. `Enable_Control` instead enables a widget, and optionally every descendant, without
 * any record.
 */
#include "Enable_Disable_Controles.h"

#include "Gestion_de_Controles2.h"

#include <QLabel>

namespace {
constexpr int _INCREMENTO_CONTROLES = 20;

QList<QWidget *> Hijos(QWidget *control)
{
    return control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
}

// Every non-window child is recorded before the label check, so labels are restored too. Labels
// are neither disabled nor entered unless `disable_TLabel` is set. The kept widget and all of its
// descendants stay enabled.
void Recorrer(QWidget *raiz, tipo_controles_estado &controles, QWidget *mantener, bool desactivar,
              bool disable_TLabel)
{
    for (QWidget *hijo : Hijos(raiz)) {
        if (hijo->isWindow())
            continue;
        // The count is increased before storing, so entries start at index 1 and `unidades` is the
        // last used index.
        ++controles.unidades;
        // Grows by 20 entries when the next index would fall off the end.
        if (size_t(controles.unidades) >= controles.control.size())
            controles.control.resize(controles.control.size() + _INCREMENTO_CONTROLES);
        // El estado propio del control (WA_ForceDisabled), no el heredado del padre.
        controles.control[size_t(controles.unidades)] = {hijo, !hijo->testAttribute(Qt::WA_ForceDisabled)};
        if (qobject_cast<QLabel *>(hijo) && !disable_TLabel)
            continue;
        if (desactivar && hijo != mantener)
            hijo->setEnabled(false);
        if (Es_Contenedor(hijo))
            Recorrer(hijo, controles, mantener, desactivar && hijo != mantener, disable_TLabel);
    }
}
} // namespace

int Disable_Controles(QWidget *control_raiz, tipo_controles_estado &controles, QWidget *control_a_mantener,
                      bool disable_hijos, bool disable_TLabel)
{
    // Resets the count. Older entries past the new count stay but are ignored.
    controles.unidades = 0;
    if (controles.control.empty())
        controles.control.resize(_INCREMENTO_CONTROLES);
    if (control_raiz)
        Recorrer(control_raiz, controles, control_a_mantener, disable_hijos, disable_TLabel);
    return controles.unidades;
}

void Enable_Controles(const tipo_controles_estado &controles)
{
    // Reads indices 1..`unidades` and skips entries without a widget.
    for (int i = 1; i <= controles.unidades && size_t(i) < controles.control.size(); ++i)
        if (QWidget *control = controles.control[size_t(i)].control)
            control->setEnabled(controles.control[size_t(i)].estado);
}

void Enable_Control(QWidget *control_raiz, bool enable_hijos)
{
    if (!control_raiz)
        return;
    control_raiz->setEnabled(true);
    if (!enable_hijos)
        return;
    for (QWidget *hijo : Hijos(control_raiz)) {
        if (hijo->isWindow())
            continue;
        // A container is enabled by the recursive call, which then enables its own children.
        if (Es_Contenedor(hijo))
            Enable_Control(hijo, true);
        else
            hijo->setEnabled(true);
    }
}
