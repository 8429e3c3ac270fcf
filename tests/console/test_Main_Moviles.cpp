// La lista de móviles y la alerta de prueba dentro de la ventana principal, sin pantalla
// (offscreen), sobre una base de datos real y los servidores de prueba en 127.0.0.136-138.

#include "Ayudas_Consola.h"

#include "C_Mensajes_Alertas.h"
#include "Mensajes_Usuario.h"
#include "Panel_Botones_SG.h"
#include "SGridAvanzado.h"
#include "main.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// Base loopback address passed to the fixture; the cases that need a responding server start their
// test servers here.
constexpr char _DIRECCION[] = "127.0.0.136";
// Used where the test alert must find no one listening, so its result reads "Sin conexión con el
// servidor" and the worker ends quickly.
constexpr char _SIN_SERVIDOR[] = "127.0.0.137"; // nadie escucha
// Test servers are started here with a "sin_respuesta" fault on the "alertas" service, so the test
// alert's worker is left waiting for a reply.
constexpr char _SERVIDOR_CALLADO[] = "127.0.0.138";

// Each test gets a fresh window over the fixture's database, plus two lists filled by hooks: user
// messages in mensajes and drawer openings in cajones.
class TF_Main_Moviles : public tipo_prueba_consola {
protected:
    TF_Main_Moviles() : tipo_prueba_consola(_DIRECCION) {}

    // Disabling the alert password and restart flags keeps restore paths simple. The message
    // responder records each text, so a test can assert that no message was shown to the user.
    void SetUp() override
    {
        tipo_prueba_consola::SetUp();
        vg_datos_enviar_alertas.hay_contraseña_alerta = false;
        vg_configuracion_alerta_pc.reiniciar_alerta = false;
        Fijar_Contestador_Mensajes([this](const QString &texto, bool) {
            mensajes.append(texto);
            return true;
        });
    }
    // Restores the default responder, whose replacement captures this and must not outlive the
    // fixture.
    void TearDown() override { Fijar_Contestador_Mensajes(); }

    // The window reads the fixture's ahora as its clock, always sees a tray and records drawer
    // openings instead of printing. The no-op closing and history hooks keep a click on those
    // paths from leaving the test.
    std::unique_ptr<TF_Main> Crear_Ventana()
    {
        TF_Main::tipo_dependencias dependencias;
        dependencias.reloj = [this] { return ahora; };
        dependencias.hay_bandeja = [] { return true; };
        dependencias.abrir_cajon = [this](const QString &impresora) { cajones.append(impresora); };
        auto ventana = std::make_unique<TF_Main>(bd(), dependencias);
        ventana->Terminar_Aplicacion = [] {};
        ventana->Mostrar_Historico = [] {};
        return ventana;
    }

    // A control missing from the window is recorded as a failure naming it, and the null pointer
    // is still returned to the caller.
    template <class T> static T *Control(TF_Main &ventana, const char *nombre)
    {
        T *control = ventana.findChild<T *>(QString::fromLatin1(nombre));
        EXPECT_NE(control, nullptr) << nombre;
        return control;
    }
    static QTimer *Temporizador(TF_Main &ventana, const char *nombre)
    {
        return Control<QTimer>(ventana, nombre);
    }
    // Dereferences the control directly, so the name must exist.
    static bool Habilitado(TF_Main &ventana, const char *nombre)
    {
        return Control<QWidget>(ventana, nombre)->isEnabled();
    }
    static TStringGridAvanzado &Lista(TF_Main &ventana)
    {
        return *Control<TStringGridAvanzado>(ventana, "SG_Moviles_a_Llamar");
    }
    // ASSERT_TRUE inside a void helper returns only from this helper: a disabled button fails the
    // test, the click is skipped, and the test keeps running.
    static void Pulsar(TF_Main &ventana, const char *boton)
    {
        auto *control = Control<QAbstractButton>(ventana, boton);
        ASSERT_TRUE(control->isEnabled()) << boton;
        QTest::mouseClick(control, Qt::LeftButton);
    }
    // Una pulsación del ratón en la celda del propietario de esa fila.
    static void Elegir_Fila(TF_Main &ventana, int fila)
    {
        // Clicking through the grid's own mouse handling selects the row the same way a user
        // would.
        TStringGridAvanzado &lista = Lista(ventana);
        // The click lands at the integer centre of the cell, e.g. left 10, right 110, top 40,
        // bottom 60 gives (60, 50).
        const tipo_rectangulo celda = lista.Rect_Celda(_COL_MOVILES__PROPIETARIO, fila);
        QTest::mouseClick(&lista, Qt::LeftButton, {},
                          QPoint((celda.left + celda.right) / 2, (celda.top + celda.bottom) / 2));
    }
    // Clearing first makes the typed text replace the old value, so a case's number never appends
    // to the previous one.
    static void Teclear(QLineEdit *campo, const QString &texto)
    {
        campo->clear();
        QTest::keyClicks(campo, texto);
        QTest::keyClick(campo, Qt::Key_Return); // deja el campo
    }

    // The table name is concatenated into the SQL, so only the literal names used below belong
    // here.
    int Filas(const char *tabla)
    {
        return Entero(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(tabla));
    }

    // Pulsa el fin de hilo de la prueba hasta que el trabajador se libera.
    static void Esperar_Fin_Prueba(TF_Main &ventana)
    {
        // The test alert's worker is tracked by its own timer, separate from the real alert's
        // T_Fin_Hilo_Alerta.
        QTimer *fin = ventana.findChild<QTimer *>(QStringLiteral("T_Fin_Hilo_Alerta_de_Prueba"));
        ASSERT_NE(fin, nullptr);
        QElapsedTimer reloj;
        reloj.start();
        // Each round processes events for up to 10 ms, then fires the timer, until it stops or 30
        // s pass; after that the worker must be gone, or the test fails instead of looping.
        while (fin->isActive() && reloj.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            Disparar(fin);
        }
        ASSERT_FALSE(fin->isActive());
        ASSERT_FALSE(ventana.Alerta_Prueba().Hilo_Existe());
    }

    // Texts passed to the message responder since SetUp; this stays empty when nothing was said to
    // the user.
    QStringList mensajes;
    // Printer names given to abrir_cajon; this stays empty when no drawer was opened.
    QStringList cajones;
};

// Primera vez: lista vacía, guía, "Nuevo" y un número tecleado con prefijo, espacios y guiones.
TEST_F(TF_Main_Moviles, UnNumeroTecleadoConSignosQuedaEnCifrasYSeGuarda)
{
    struct tipo_caso {
        const char *tecleado;
        const char *limpio;
        bool valido;
    };
    // Only digits are kept, e.g. "+34 600-111 222" becomes "34600111222". The cases show nine and
    // thirteen digits accepted, eight rejected, and text with no digits ending empty.
    const tipo_caso casos[] = {
        {"+34 600-111 222", "34600111222", true},
        {"600 11-12-2", "60011122", false}, // 8 cifras
        {"(600) 333 444", "600333444", true},
        {"+1 234-567-890-123", "1234567890123", true},
        {"movil", "", false},
    };
    auto ventana = Crear_Ventana();
    ventana->show();
    // The list starts empty, so the guide is shown and the list buttons are disabled until this
    // step.
    ventana->B_Continuar_ConfiguracionClick();
    auto *propietario = Control<QLineEdit>(*ventana, "LE_Propietario");
    auto *celular = Control<QLineEdit>(*ventana, "LE_Celular");
    QTimer *confirmaciones = ventana->findChild<QTimer *>(QStringLiteral("T_Solicitar_Confirmaciones"));
    ASSERT_NE(confirmaciones, nullptr);
    int guardados = 0;
    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(caso.tecleado);
        Pulsar(*ventana, "B_Nuevo_Movil");
        // En edición solo el panel de detalle y sus botones responden.
        EXPECT_TRUE(Habilitado(*ventana, "P_Detalle_Moviles"));
        // "Nuevo" moves the focus to the owner field, ready for typing.
        EXPECT_EQ(ventana->focusWidget(), propietario);
        for (const char *nombre : {"SG_Moviles_a_Llamar", "B_Nuevo_Movil", "B_Modificar_Movil",
                                   "B_Eliminar_Movil", "B_Historico", "B_Minimizar", "Image1"})
            EXPECT_FALSE(Habilitado(*ventana, nombre)) << nombre;
        EXPECT_TRUE(Habilitado(*ventana, "B_No_Insertar_Movil"));

        Teclear(propietario, QStringLiteral("Ana Lopez"));
        Teclear(celular, QString::fromUtf8(caso.tecleado));
        EXPECT_EQ(celular->text(), QString::fromUtf8(caso.limpio));
        // An invalid number is marked with a yellow style and keeps "Insertar" disabled; "No
        // Insertar" removes the mark, as the next branch checks.
        EXPECT_EQ(celular->styleSheet().contains(QStringLiteral("yellow")), !caso.valido);
        EXPECT_EQ(Habilitado(*ventana, "B_Insertar_Movil"), caso.valido);
        if (!caso.valido) {
            Pulsar(*ventana, "B_No_Insertar_Movil");
            EXPECT_FALSE(celular->styleSheet().contains(QStringLiteral("yellow")));
        } else {
            // The startup check may still be active; stopping it first means isActive after the
            // insert proves that the insert itself restarted the timer at 100 ms.
            confirmaciones->stop();
            Pulsar(*ventana, "B_Insertar_Movil");
            ++guardados;
            // A new mobile is saved enabled and with acceptance 0, which the list shows as
            // "Pendiente".
            EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_Moviles_a_Llamar WHERE movil = ? AND "
                                            "propietario = ? AND activado = 1 AND acepta_alertas = 0"),
                             {QString::fromUtf8(caso.limpio), QStringLiteral("Ana Lopez")}),
                      1);
            // La lista lo muestra elegido y se pregunta por su aceptación 100 ms después.
            TStringGridAvanzado &lista = Lista(*ventana);
            EXPECT_EQ(lista.Cells(_COL_MOVILES__CELULAR, lista.Row()), QString::fromUtf8(caso.limpio));
            EXPECT_EQ(lista.Cells(_COL_MOVILES__ACEPTA_TEXTO, lista.Row()), QStringLiteral("Pendiente"));
            EXPECT_TRUE(confirmaciones->isActive());
            EXPECT_EQ(confirmaciones->interval(), 100);
        }
        // Only valid cases add rows, so the count ends at 3 after the five cases.
        EXPECT_EQ(Filas("AL_Moviles_a_Llamar"), guardados);
        for (const char *nombre : {"SG_Moviles_a_Llamar", "B_Nuevo_Movil", "B_Historico", "B_Minimizar"})
            EXPECT_TRUE(Habilitado(*ventana, nombre)) << nombre;
        for (const char *nombre : {"P_Detalle_Moviles", "B_Insertar_Movil", "B_No_Insertar_Movil"})
            EXPECT_FALSE(Habilitado(*ventana, nombre)) << nombre;
    }
    // La marca de la prueba va al primer número de la lista.
    auto *marca = Control<QLabel>(*ventana, "L_Alerta_de_Prueba");
    EXPECT_TRUE(marca->isVisible());
    EXPECT_EQ(marca->text(), QStringLiteral("Alerta de prueba a 34600111222"));
    // Neither invalid numbers nor saves show any message to the user.
    EXPECT_TRUE(mensajes.isEmpty());
}

TEST_F(TF_Main_Moviles, DiezMovilesDeshabilitanNuevoYQuitarUnoLoDevuelve)
{
    // Ten mobiles, 600000100 to 600000109, added in that order.
    for (int i = 0; i < 10; ++i)
        Añadir_Movil(QStringLiteral("60000010%1").arg(i));
    auto ventana = Crear_Ventana();
    ventana->show();
    EXPECT_FALSE(Control<QWidget>(*ventana, "P_Guia")->isVisible());
    // Row 0 is the header, so ten mobiles make eleven rows, and ten is where "Nuevo" turns off.
    EXPECT_EQ(Lista(*ventana).RowCount(), 11);
    EXPECT_FALSE(Habilitado(*ventana, "B_Nuevo_Movil"));
    EXPECT_TRUE(Habilitado(*ventana, "B_Modificar_Movil"));

    // La fila pulsada pasa a los campos; "Modificar" y "Eliminar" la quitan.
    Elegir_Fila(*ventana, 4);
    // Rows follow insertion order, so row 4 holds the fourth number, 600000103.
    EXPECT_EQ(Control<QLineEdit>(*ventana, "LE_Celular")->text(), QStringLiteral("600000103"));
    EXPECT_EQ(Control<QLineEdit>(*ventana, "LE_Propietario")->text(), QStringLiteral("Dueño de 600000103"));
    // "Eliminar" is only reachable after "Modificar", which keeps "Nuevo" disabled while editing.
    Pulsar(*ventana, "B_Modificar_Movil");
    EXPECT_FALSE(Habilitado(*ventana, "B_Nuevo_Movil"));
    Pulsar(*ventana, "B_Eliminar_Movil");
    EXPECT_EQ(Filas("AL_Moviles_a_Llamar"), 9);
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM AL_Moviles_a_Llamar WHERE movil = '600000103'")),
              0);
    EXPECT_EQ(Lista(*ventana).RowCount(), 10);
    EXPECT_TRUE(Habilitado(*ventana, "B_Nuevo_Movil"));
    EXPECT_FALSE(Habilitado(*ventana, "B_No_Insertar_Movil"));
    // After deleting, the selection goes back to the first data row and its fields are loaded.
    EXPECT_EQ(Lista(*ventana).Row(), 1);
    EXPECT_EQ(Control<QLineEdit>(*ventana, "LE_Celular")->text(), QStringLiteral("600000100"));
}

// Cambiar un móvil desde sus campos: la misma fila; un número nuevo vuelve a "Pendiente", el
// propietario o "Enviamos alertas" solos conservan la aceptación.
TEST_F(TF_Main_Moviles, ModificarDesdeLosCampos)
{
    struct tipo_caso {
        const char *nombre;
        const char *propietario; // nullptr: no se toca
        const char *celular;     // nullptr: no se toca
        bool enviamos_no;
        const char *movil_guardado;
        int activado;
        int acepta;
    };
    // Changing the owner or "Enviamos" keeps acceptance 1; a new number, typed with signs and
    // cleaned to 600999888, resets it to 0.
    const tipo_caso casos[] = {
        {"solo el propietario", "Ana Lopez", nullptr, false, "600111222", 1, 1},
        {"sin alertas a este", nullptr, nullptr, true, "600111222", 0, 1},
        {"otro numero", nullptr, "600-999 888", false, "600999888", 1, 0},
    };
    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each case starts with an empty table and its own window, so the edited mobile is the
        // only, selected row.
        ASSERT_TRUE(base.SQL(QStringLiteral("DELETE FROM AL_Moviles_a_Llamar")));
        // The mobile starts enabled and already accepted, so any change to acceptance comes from
        // the edit.
        const std::int32_t id = Añadir_Movil(QStringLiteral("600111222"), 1, 1);
        auto ventana = Crear_Ventana();
        ventana->show();
        Pulsar(*ventana, "B_Modificar_Movil");
        EXPECT_TRUE(Habilitado(*ventana, "B_Eliminar_Movil"));
        if (caso.propietario != nullptr)
            Teclear(Control<QLineEdit>(*ventana, "LE_Propietario"), QString::fromLatin1(caso.propietario));
        if (caso.celular != nullptr)
            Teclear(Control<QLineEdit>(*ventana, "LE_Celular"), QString::fromLatin1(caso.celular));
        if (caso.enviamos_no)
            QTest::mouseClick(Control<QRadioButton>(*ventana, "RG_Activado_NO"), Qt::LeftButton, {},
                              QPoint(8, 11)); // en el círculo
        Pulsar(*ventana, "B_Insertar_Movil");
        EXPECT_EQ(Filas("AL_Moviles_a_Llamar"), 1);
        const tipo_al_moviles_a_llamar guardado =
            bd().Consulta_T_AL_Moviles_a_Llamar(QString::fromLatin1(caso.movil_guardado));
        // The saved row keeps its id, which shows that the edit updated the row rather than
        // inserting a new one.
        EXPECT_EQ(guardado.id_movil_a_llamar, id);
        EXPECT_EQ(guardado.propietario, caso.propietario != nullptr ? QString::fromLatin1(caso.propietario)
                                                                    : QStringLiteral("Dueño de 600111222"));
        EXPECT_EQ(guardado.activado, caso.activado);
        EXPECT_EQ(guardado.acepta_alertas, caso.acepta);
        EXPECT_EQ(Lista(*ventana).Cells(_COL_MOVILES__ENVIAMOS, 1),
                  caso.activado == 1 ? QStringLiteral("SI") : QStringLiteral("NO"));
    }
}

// Lo que se ve: el texto de cada fila pintada, negro o gris según "Enviamos alerta", también
// en la fila elegida.
TEST_F(TF_Main_Moviles, UnMovilConNoSePintaEnGris)
{
    // The first row has "NO", so the selected row is also checked for grey text, and its fields
    // load that value (checked at 789).
    Añadir_Movil(QStringLiteral("600111222"), 0, 1);
    Añadir_Movil(QStringLiteral("600333444"), 1, 1);
    Añadir_Movil(QStringLiteral("600555666"), 0, -1);
    auto ventana = Crear_Ventana();
    ventana->show();
    TStringGridAvanzado &lista = Lista(*ventana);
    ASSERT_EQ(lista.Row(), 1);
    EXPECT_TRUE(Control<QRadioButton>(*ventana, "RG_Activado_NO")->isChecked());
    // One capture of the grid is read for every cell below.
    const QImage imagen = lista.grab().toImage();
    struct tipo_caso {
        int fila;
        const char *enviamos;
        bool gris;
    };
    const tipo_caso casos[] = {{1, "NO", true}, {2, "SI", false}, {3, "NO", true}};
    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(caso.fila);
        EXPECT_EQ(lista.Cells(_COL_MOVILES__ENVIAMOS, caso.fila), QString::fromLatin1(caso.enviamos));
        for (const int columna : {_COL_MOVILES__PROPIETARIO, _COL_MOVILES__CELULAR}) {
            // El trazo más oscuro del texto dentro de la celda, sin sus bordes.
            const tipo_rectangulo celda = lista.Rect_Celda(columna, caso.fila);
            // A 3-pixel margin keeps cell borders and the selection frame out of the darkest-pixel
            // search.
            int mas_oscuro = 255;
            for (int y = celda.top + 3; y < celda.bottom - 3; ++y)
                for (int x = celda.left + 3; x < celda.right - 3; ++x)
                    mas_oscuro = std::min(mas_oscuro, qGray(imagen.pixel(x, y)));
            // Grey text's darkest stroke must lie between 110 and 150 and black text's below 60,
            // e.g. a mid grey of 128 passes as grey and fails as black.
            if (caso.gris) {
                EXPECT_GE(mas_oscuro, 110) << columna;
                EXPECT_LE(mas_oscuro, 150) << columna;
            } else {
                EXPECT_LT(mas_oscuro, 60) << columna;
            }
        }
    }
}

// La prueba desde la consola: llega al servidor como alerta de tipo 61 con un número, no se
// guarda, no abre el cajón ni toca el bloqueo de la alerta real, y su resultado se ve junto a
// la marca durante la cuenta atrás.
TEST_F(TF_Main_Moviles, LaAlertaDePruebaLlegaAlServidorYSuResultadoSeVe)
{
    struct tipo_caso {
        const char *direccion;
        const char *resultado;
    };
    // The servers always listen on _DIRECCION, so only the first case reaches one.
    const tipo_caso casos[] = {
        {_DIRECCION, "Prueba entregada al servidor"},
        {_SIN_SERVIDOR, "Sin conexión con el servidor"},
    };
    // The first mobile does not receive real alerts, yet the test alert still targets it as the
    // first in the list.
    Añadir_Movil(QStringLiteral("600111222"), 0);
    Añadir_Movil(QStringLiteral("600333444"), 1);
    for (const tipo_caso &caso : casos) {
        SCOPED_TRACE(caso.direccion);
        // Both server addresses point to the case's address; for _SIN_SERVIDOR nobody answers.
        Fijar_Direcciones(QString::fromLatin1(caso.direccion), QString::fromLatin1(caso.direccion));
        tipo_servidores_en_marcha servidores(_DIRECCION, Escenario_Base());
        ASSERT_TRUE(servidores.escuchando) << servidores.error.toStdString();
        // The count before the test, to show that the test alert adds no stored alert.
        const int alertas = Filas("AL_Alertas");
        auto ventana = Crear_Ventana();
        ventana->show();
        auto *marca = Control<QLabel>(*ventana, "L_Alerta_de_Prueba");
        auto *resultado = Control<QLabel>(*ventana, "L_Resultado_Alerta_de_Prueba");
        QTimer *fin = ventana->findChild<QTimer *>(QStringLiteral("T_Fin_Hilo_Alerta_de_Prueba"));
        QTimer *permitir = ventana->findChild<QTimer *>(QStringLiteral("T_Permitir_Nueva_Alerta_de_Prueba"));
        ASSERT_TRUE(fin && permitir);
        EXPECT_FALSE(fin->isActive());
        EXPECT_FALSE(permitir->isActive());
        ASSERT_TRUE(marca->isVisible());
        EXPECT_EQ(marca->text(), QStringLiteral("Alerta de prueba a 600111222"));
        EXPECT_FALSE(resultado->isVisible());

        // Starting the test disables the mark and its shape; the worker-end and countdown timers
        // both run at 1 s.
        QTest::mouseClick(marca, Qt::LeftButton);
        EXPECT_FALSE(marca->isEnabled());
        EXPECT_FALSE(Habilitado(*ventana, "S_Alerta_de_Prueba"));
        EXPECT_TRUE(fin->isActive());
        EXPECT_EQ(fin->interval(), 1000);
        EXPECT_TRUE(permitir->isActive());
        EXPECT_EQ(permitir->interval(), 1000);
        Esperar_Fin_Prueba(*ventana);
        // The first countdown tick shows 00:59; ticks 2 to 60 bring it to 00:00, and the 61st
        // restores the mark, hides the result and stops the timer.
        Disparar(Temporizador(*ventana, "T_Permitir_Nueva_Alerta_de_Prueba"));
        EXPECT_EQ(marca->text(), QStringLiteral("alerta  de  prueba  en  00:59"));
        EXPECT_TRUE(resultado->isVisible());
        EXPECT_EQ(resultado->text(), QString::fromUtf8(caso.resultado));

        // Solo los avisos de alerta: la pregunta de aceptación también va a este servidor.
        QList<QJsonObject> recibidos = servidores.Mensajes("recibido");
        // Only alert-code messages are kept, discarding acceptance queries sent to the same
        // server.
        recibidos.removeIf([](const QJsonObject &mensaje) {
            return mensaje.value(QStringLiteral("codigo")).toInt() !=
                   _MENSAJE_DE_CLIENTE_ALERTA_PC_A_SERVIDOR_ALERTA__ALERTA;
        });
        if (qstrcmp(caso.direccion, _DIRECCION) == 0) {
            ASSERT_EQ(recibidos.size(), 1);
            EXPECT_EQ(recibidos[0].value(QStringLiteral("tipo_alerta")).toInt(), 61);
            // The alert carries only the first number, not the second, enabled mobile.
            EXPECT_EQ(Numeros_Mensaje(recibidos[0]), QStringList{QStringLiteral("600111222")});
        } else {
            EXPECT_TRUE(recibidos.isEmpty());
        }
        EXPECT_EQ(Filas("AL_Alertas"), alertas);
        EXPECT_EQ(Filas("AL_LDAlertas"), 0);
        // The real alert's lock and its 60 s timer are untouched, and no drawer was opened.
        EXPECT_TRUE(vg_datos_enviar_alertas.permitir_nueva_alerta_real);
        EXPECT_FALSE(ventana->findChild<QTimer *>(QStringLiteral("T_Permitir_Nueva_Alerta"))->isActive());
        EXPECT_TRUE(cajones.isEmpty());

        for (int tic = 2; tic <= 60; ++tic)
            Disparar(Temporizador(*ventana, "T_Permitir_Nueva_Alerta_de_Prueba"));
        EXPECT_EQ(marca->text(), QStringLiteral("alerta  de  prueba  en  00:00"));
        EXPECT_TRUE(resultado->isVisible());
        Disparar(Temporizador(*ventana, "T_Permitir_Nueva_Alerta_de_Prueba"));
        EXPECT_EQ(marca->text(), QStringLiteral("alerta de prueba a 600111222"));
        EXPECT_TRUE(marca->isEnabled());
        EXPECT_FALSE(resultado->isVisible());
        EXPECT_FALSE(permitir->isActive());
        ventana->Cerrar_Consola();
    }
}

// Mientras se edita la lista la marca no responde; si la cuenta atrás acaba durante la
// edición, la marca vuelve a estar disponible al salir de ella.
TEST_F(TF_Main_Moviles, LaMarcaDuranteLaEdicionDeLaLista)
{
    // With nobody listening, the test alert ends quickly when started.
    Fijar_Direcciones(QString::fromLatin1(_SIN_SERVIDOR), QString::fromLatin1(_SIN_SERVIDOR));
    Añadir_Movil(QStringLiteral("600111222"));
    auto ventana = Crear_Ventana();
    ventana->show();
    auto *marca = Control<QLabel>(*ventana, "L_Alerta_de_Prueba");
    // The first pass edits with no countdown running; the second runs a test first, so its
    // countdown is live during editing.
    for (const bool cuenta_atras : {false, true}) {
        SCOPED_TRACE(cuenta_atras);
        if (cuenta_atras) {
            QTest::mouseClick(marca, Qt::LeftButton);
            Esperar_Fin_Prueba(*ventana);
        }
        Pulsar(*ventana, "B_Modificar_Movil");
        EXPECT_FALSE(marca->isEnabled());
        EXPECT_FALSE(Habilitado(*ventana, "S_Alerta_de_Prueba"));
        // A click during editing must not start a worker.
        QTest::mouseClick(marca, Qt::LeftButton);
        EXPECT_FALSE(ventana->Alerta_Prueba().Hilo_Existe());
        if (cuenta_atras) {
            // Sixty-one ticks end the countdown while editing: the mark's text comes back, but it
            // stays disabled until editing ends.
            for (int tic = 1; tic <= 61; ++tic)
                Disparar(Temporizador(*ventana, "T_Permitir_Nueva_Alerta_de_Prueba"));
            EXPECT_EQ(marca->text(), QStringLiteral("alerta de prueba a 600111222"));
            EXPECT_FALSE(marca->isEnabled());
        }
        // Leaving editing re-enables the mark and its shape in both passes.
        Pulsar(*ventana, "B_No_Insertar_Movil");
        EXPECT_TRUE(marca->isEnabled());
        EXPECT_TRUE(Habilitado(*ventana, "S_Alerta_de_Prueba"));
    }
}

// El cierre pide terminar al trabajador de la prueba, que espera una respuesta que no llega,
// y lo espera sin agotar el plazo de respuesta.
TEST_F(TF_Main_Moviles, CerrarConLaPruebaEnMarchaEsperaASuTrabajador)
{
    Fijar_Direcciones(QString::fromLatin1(_SERVIDOR_CALLADO), QString::fromLatin1(_SERVIDOR_CALLADO));
    tipo_escenario escenario = Escenario_Base();
    tipo_fallo_escenario callado;
    callado.servicio = QStringLiteral("alertas");
    // The alert service receives messages but never answers.
    callado.clase = tipo_clase_fallo::sin_respuesta;
    escenario.fallos = {callado};
    tipo_servidores_en_marcha servidores(_SERVIDOR_CALLADO, escenario);
    ASSERT_TRUE(servidores.escuchando) << servidores.error.toStdString();
    Añadir_Movil(QStringLiteral("600111222"));
    auto ventana = Crear_Ventana();
    ventana->show();
    QTest::mouseClick(Control<QLabel>(*ventana, "L_Alerta_de_Prueba"), Qt::LeftButton);
    ASSERT_TRUE(ventana->Alerta_Prueba().Hilo_Existe());
    QElapsedTimer reloj;
    reloj.start();
    // Waiting until the server has received the alert guarantees that the worker is blocked
    // waiting for a reply when closing starts.
    while (servidores.Mensajes("recibido").isEmpty() && reloj.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(servidores.Mensajes("recibido").isEmpty());
    reloj.restart();
    ventana->Cerrar_Consola();
    // Closing must interrupt the worker rather than wait out its reply timeout, within 9 s.
    EXPECT_LT(reloj.elapsed(), 9000) << "no se espera a que venza el plazo de respuesta";
    EXPECT_FALSE(ventana->Alerta_Prueba().Hilo_Existe());
    // Closing also stops both test alert timers.
    for (const char *nombre : {"T_Fin_Hilo_Alerta_de_Prueba", "T_Permitir_Nueva_Alerta_de_Prueba"})
        EXPECT_FALSE(ventana->findChild<QTimer *>(QString::fromLatin1(nombre))->isActive()) << nombre;
}

} // namespace
