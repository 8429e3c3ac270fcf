#pragma once
// Ventana del histórico de alertas (F_Historico_de_Alertas): las alertas guardadas, la más
// reciente arriba, y las entregas de la seleccionada, que se refrescan cada 10 s mientras se ve
// (el temporizador corre siempre; oculta no lee nada). Sin barra de título, siempre encima, centrada.
//
// Ganchos (los conecta el programa; sin conectar no hacen nada):
//   Mostrar_Main          B_Salir: volver a la ventana principal (F_Main) antes de ocultarse.
//   Elegir_Fichero_HTML   el fichero donde se exporta una rejilla; por defecto un diálogo de
//                         guardar. Vacío: no se exporta.
// Métodos que llaman otras ventanas: show() (el botón "Histórico" de la ventana principal).
//
// Las dos rejillas llevan un menú con el botón derecho: copiar la rejilla al portapapeles
// (texto separado por tabuladores) y exportarla a una página HTML.

#include "Logica_Historico_de_Alertas.h"

#include <QLocale>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;
class TStringGridAvanzado;

namespace Ui {
class TF_Historico_de_Alertas;
}

class TF_Historico_de_Alertas : public QWidget {
    Q_OBJECT
public:
    explicit TF_Historico_de_Alertas(
        TF_Consultas_BD &bd, const tipo_configuracion_alarma_pc &configuracion = vg_configuracion_alerta_pc,
        const QLocale &regional = QLocale::system(), QWidget *padre = nullptr);
    ~TF_Historico_de_Alertas() override;

    std::function<void()> Mostrar_Main;
    std::function<QString(QWidget *padre)> Elegir_Fichero_HTML;

    void B_SalirClick();
    void T_Actualiza_DatosTimer();

    // Lo que hacen las dos entradas del menú de una rejilla.
    void Copiar_Rejilla(TStringGridAvanzado *rejilla);
    // false si no se eligió fichero o no se pudo escribir (esto último se dice al usuario).
    bool Exportar_HTML(TStringGridAvanzado *rejilla);
    // El menú de una rejilla (para mostrarlo o, en las pruebas, mirarlo).
    QMenu *Menu_Rejilla(TStringGridAvanzado *rejilla);

    Logica_Historico_de_Alertas &Logica() { return *logica; }
    QTimer T_Actualiza_Datos;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void FormCreate();
    void FormShow();

    std::unique_ptr<Ui::TF_Historico_de_Alertas> ui;
    std::unique_ptr<Logica_Historico_de_Alertas> logica;
    QMenu *menu_historico = nullptr;
    QMenu *menu_avisos = nullptr;
};

// La página HTML de una exportación: la tabla de la rejilla con su hoja de estilos.
QString Pagina_HTML_Rejilla(tipo_rejilla &rejilla, const QString &titulo);
