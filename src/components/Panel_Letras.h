#pragma once
// Teclado de letras en pantalla: deja escribir el principio de un valor de la columna de
// orden de la rejilla, con solo las teclas que aún llevan a algún valor, y luego lo busca.

#include "Logica_Panel_Letras.h"

#include <QFrame>
#include <QPointer>

#include <map>

class QLabel;
class TBoton_Color;
class tipo_rejilla;

class TPanel_Letras : public QFrame {
    Q_OBJECT
public:
    // De la rejilla conoce su lógica y su widget (el mismo objeto en la rejilla avanzada).
    TPanel_Letras(tipo_rejilla *rejilla, QWidget *widget_rejilla, QWidget *padre);

    static QString Version() { return QStringLiteral("0.3a"); }

    bool Preparar();
    int Preparar_Columna(int posicion_letra);
    void Boton_Click(QObject *Sender);

    TBoton_Color *Tecla(QChar caracter) const;
    TBoton_Color *boton_enter = nullptr;
    TBoton_Color *boton_espacio = nullptr;
    QLabel *L_Tecleado = nullptr;

private:
    void Aplicar_Estados();

    tipo_rejilla *rejilla;
    QWidget *widget_rejilla;
    std::map<char16_t, TBoton_Color *> botones;
    tipo_teclado_letras teclado;
};
