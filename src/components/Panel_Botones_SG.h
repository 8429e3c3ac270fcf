#pragma once
// Panel estrecho de botones grandes junto a la rejilla avanzada: fila arriba y abajo, página
// arriba y abajo, izquierda y derecha, y el botón que abre el teclado de letras.

#include "Logica_Panel_Botones.h"

#include <QFrame>
#include <QPointer>

#include <array>

class TBoton_Color;
class TPanel_Letras;
class tipo_rejilla;

class TPanel_Botones_SG : public QFrame {
    Q_OBJECT
public:
    // El panel pertenece a la rejilla, que lo destruye; se coloca en `padre`. De la rejilla
    // conoce su lógica y su widget (el mismo objeto en la rejilla avanzada).
    TPanel_Botones_SG(tipo_rejilla *rejilla, QWidget *widget_rejilla, QWidget *padre);
    ~TPanel_Botones_SG() override;

    static QString Version() { return QStringLiteral("0.2a"); }

    bool UpDown1() const { return FBotonesActivos[0]; }
    bool UpDownN() const { return FBotonesActivos[1]; }
    bool LeftRight() const { return FBotonesActivos[2]; }
    bool Letras() const { return FBotonesActivos[3]; }
    void Set_UpDown1(bool valor) { SetBotonesActivos(1, valor); }
    void Set_UpDownN(bool valor) { SetBotonesActivos(2, valor); }
    void Set_LeftRight(bool valor) { SetBotonesActivos(3, valor); }
    void Set_Letras(bool valor) { SetBotonesActivos(4, valor); }
    bool PermiteCambioTamano() const { return FPermiteCambioTamaño; }
    void Set_PermiteCambioTamano(bool valor) { FPermiteCambioTamaño = valor; }
    TPanel_Letras *PLetrasAsociado() const;
    TBoton_Color *Boton(tipo_boton_panel boton) const { return botones[size_t(boton - 1)]; }

    void SetBotonesActivos(int index, bool Avalue);
    void Posicionar_Botones();
    void Gestionar_Botones();
    // Niega el cambio si el panel no lo permite; si lo permite, sube el alto al mínimo.
    bool CanResize(int &NewWidth, int &NewHeight) const;
    // Sigue a la rejilla: a su derecha, arriba con ella y con su alto si se permite.
    void Seguir_Rejilla();

protected:
    void resizeEvent(QResizeEvent *evento) override;

private:
    void Pulsar(tipo_boton_panel boton);
    tipo_valores_botones Alturas() const;

    tipo_rejilla *rejilla;
    QWidget *widget_rejilla;
    std::array<TBoton_Color *, 7> botones{};
    tipo_grupos_botones FBotonesActivos{};
    tipo_estados_botones visibles{};
    bool FPermiteCambioTamaño = true;
    QPointer<TPanel_Letras> FPLetrasAsociado;
};
