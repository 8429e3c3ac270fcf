/*
 * Shows the alert history window: its two grids are filled and refreshed by
 * Logica_Historico_de_Alertas, and the window handles placement, the refresh timer and the
 * right-click menus. The refresh timer is started when the program shows the window and stopped
 * when the program hides it. Each tick re-reads data only while the window is visible. Each grid
 * gets its own menu, built on first use. The menu copies the grid to the clipboard or exports it
 * as an HTML page, written through QSaveFile. Two hooks, Mostrar_Main and Elegir_Fichero_HTML, let
 * the program decide what Salir reveals and where an export goes.
 */
#include "Historico_de_Alertas.h"

#include "ui_Historico_de_Alertas.h"

#include "Gestion_de_Imagenes.h"
#include "Letra_Ventanas.h"
#include "Mensajes_Usuario.h"
#include "Panel_Botones_SG.h"
#include "SGridAvanzado.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMenu>
#include <QSaveFile>
#include <QScreen>
#include <QShowEvent>

namespace {
// Tamaño de letra que se suma al exportar: la rejilla lo tiene en puntos y la hoja de estilos en
// píxeles.
constexpr quint8 _AMPLIAR_FUENTES_HTML = 4;
} // namespace

// Builds a complete page from the grid's table and its style sheet. The HTML title is escaped and
// every line ends in CRLF.
QString Pagina_HTML_Rejilla(tipo_rejilla &rejilla, const QString &titulo)
{
    QString estilos;
    // Codigo_HTML returns the table and fills estilos through its reference parameter; those rules
    // follow the border-collapse rule inside the <style> block.
    const QString tabla = rejilla.Codigo_HTML(1, estilos, _AMPLIAR_FUENTES_HTML);
    const QString fin = QStringLiteral("\r\n");
    return QStringLiteral("<!DOCTYPE html>") + fin + QStringLiteral("<html>") + fin +
           QStringLiteral("<head>") + fin + QStringLiteral("<meta charset=\"utf-8\">") + fin +
           QStringLiteral("<title>") + titulo.toHtmlEscaped() + QStringLiteral("</title>") + fin +
           QStringLiteral("<style>") + fin + QStringLiteral("table { border-collapse: collapse; }") + fin +
           estilos + QStringLiteral("</style>") + fin + QStringLiteral("</head>") + fin +
           QStringLiteral("<body>") + fin + tabla + QStringLiteral("</body>") + fin +
           QStringLiteral("</html>") + fin;
}

TF_Historico_de_Alertas::TF_Historico_de_Alertas(TF_Consultas_BD &bd,
                                                 const tipo_configuracion_alarma_pc &configuracion,
                                                 const QLocale &regional, QWidget *padre)
    : QWidget(padre, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TF_Historico_de_Alertas>())
{
    // setupUi must run first: the logic below keeps references to the grids it creates, and
    // FormCreate at the end styles them.
    ui->setupUi(this);
    Seguir_Letra_Aplicacion(*this);
    logica = std::make_unique<Logica_Historico_de_Alertas>(bd, *ui->SG_Historico_Alertas,
                                                           *ui->SG_Avisos_a_Moviles, configuracion, regional);
    // The default export hook proposes historico.html in the home folder. A cancelled dialog
    // returns an empty string, which Exportar_HTML treats as "no export".
    Elegir_Fichero_HTML = [](QWidget *padre_dialogo) {
        return QFileDialog::getSaveFileName(padre_dialogo, QStringLiteral("Exportar a HTML"),
                                            QDir::home().filePath(QStringLiteral("historico.html")),
                                            QStringLiteral("Páginas HTML (*.html *.htm)"));
    };
    connect(ui->B_Salir, &QPushButton::clicked, this, [this] { B_SalirClick(); });
    // One connection per grid, each lambda capturing its own grid so Menu_Rejilla returns that
    // grid's menu; the request position is in widget coordinates, so it is mapped to global before
    // popup.
    for (TStringGridAvanzado *rejilla : {ui->SG_Historico_Alertas, ui->SG_Avisos_a_Moviles})
        connect(rejilla, &QWidget::customContextMenuRequested, this, [this, rejilla](const QPoint &donde) {
            Menu_Rejilla(rejilla)->popup(rejilla->mapToGlobal(donde));
        });
    T_Actualiza_Datos.setObjectName(QStringLiteral("T_Actualiza_Datos"));
    connect(&T_Actualiza_Datos, &QTimer::timeout, this, [this] { T_Actualiza_DatosTimer(); });
    FormCreate();
}

TF_Historico_de_Alertas::~TF_Historico_de_Alertas()
{
    // Stopping here leaves the timer inactive before logica, which its slot calls, is destroyed
    // with the other members.
    T_Actualiza_Datos.stop();
}

void TF_Historico_de_Alertas::FormCreate()
{
    logica->FormCreate();
    Asignar_Imagen_a_TImages(this, QStringLiteral("I_Logo01"), vg_configuracion_alertas.logo[1].Imagen());
    // El refresco de las entregas corre solo con la ventana a la vista: al mostrarse se vuelven
    // a leer las dos rejillas, y oculta no hay nada que refrescar ni por qué despertar.
    T_Actualiza_Datos.setInterval(_INTERVALO_ACTUALIZA_DATOS);
}

// Spontaneous shows come from the window system, for example restoring a minimized window; only a
// show() from the program re-reads the grids and starts the refresh.
void TF_Historico_de_Alertas::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    if (!evento->spontaneous()) {
        FormShow();
        T_Actualiza_Datos.start();
    }
}

// Mirrors showEvent: only a hide requested by the program stops the refresh.
void TF_Historico_de_Alertas::hideEvent(QHideEvent *evento)
{
    QWidget::hideEvent(evento);
    if (!evento->spontaneous())
        T_Actualiza_Datos.stop();
}

// Centres the window on the primary screen's available area; with no primary screen the position
// is left alone.
void TF_Historico_de_Alertas::FormShow()
{
    if (const QScreen *pantalla = QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());
    // Forces the layout to compute geometry now, so Ajustar_Ultima_Columna sees the grids' final
    // client width before stretching their last column.
    layout()->activate();
    Logica_Historico_de_Alertas::Ajustar_Ultima_Columna(*ui->SG_Historico_Alertas);
    Logica_Historico_de_Alertas::Ajustar_Ultima_Columna(*ui->SG_Avisos_a_Moviles);
    logica->FormShow();
}

// The main window is shown before this one hides. With no hook set, Salir only hides.
void TF_Historico_de_Alertas::B_SalirClick()
{
    if (Mostrar_Main)
        Mostrar_Main();
    hide();
}

void TF_Historico_de_Alertas::T_Actualiza_DatosTimer()
{
    // Oculta no hay nada que refrescar.
    if (isVisible())
        logica->T_Actualiza_DatosTimer();
}

// Binding a reference to the right member lets one branch create and cache the menu for either
// grid; any grid other than the history one uses menu_avisos. The menus are parented to the
// window, so Qt deletes them with it.
QMenu *TF_Historico_de_Alertas::Menu_Rejilla(TStringGridAvanzado *rejilla)
{
    QMenu *&menu = rejilla == ui->SG_Historico_Alertas ? menu_historico : menu_avisos;
    if (!menu) {
        menu = new QMenu(this);
        menu->addAction(QStringLiteral("Copiar al portapapeles"), this,
                        [this, rejilla] { Copiar_Rejilla(rejilla); });
        menu->addAction(QStringLiteral("Exportar a HTML..."), this,
                        [this, rejilla] { Exportar_HTML(rejilla); });
    }
    return menu;
}

void TF_Historico_de_Alertas::Copiar_Rejilla(TStringGridAvanzado *rejilla)
{
    // Copies every row and column, including the fixed title row at row 0.
    rejilla->Copiar_a_Portapapeles(0, rejilla->RowCount() - 1, 0, rejilla->ColCount() - 1, false);
}

// An unset hook or an empty file name returns false without a message. Only a failed write is
// reported to the user.
bool TF_Historico_de_Alertas::Exportar_HTML(TStringGridAvanzado *rejilla)
{
    const QString fichero = Elegir_Fichero_HTML ? Elegir_Fichero_HTML(this) : QString();
    if (fichero.isEmpty())
        return false;
    // The page title is the caption of the grid's own label.
    const QString titulo =
        rejilla == ui->SG_Historico_Alertas ? ui->L_Alertas_Generadas->text() : ui->L_Entregas->text();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, write or commit leaves any existing file untouched; write returns -1 on error.
    QSaveFile salida(fichero);
    if (salida.open(QIODevice::WriteOnly) &&
        salida.write(Pagina_HTML_Rejilla(*rejilla, titulo).toUtf8()) >= 0 && salida.commit())
        return true;
    Mostrar_Mensaje(QStringLiteral("No se ha podido escribir el fichero ") +
                        QDir::toNativeSeparators(fichero) + QStringLiteral(": ") + salida.errorString(),
                    this);
    return false;
}
