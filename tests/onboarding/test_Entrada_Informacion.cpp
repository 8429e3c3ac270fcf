// La entrada con contraseña y la ventana de información.
#include "Pantallas_Prueba.h"

#include "Entrada.h"
#include "Informacion.h"

#include "Gestion_de_Cifrado_Roreroro.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Each required field is cleared in turn on an otherwise complete client. Every one of them must
// make the check fail, and the field name is printed when one does not.
TEST(Tenemos_Todos_los_Datos, Hacen_Falta_Los_Seis_Datos_Y_Nada_Mas)
{
    const struct {
        const char *nombre;
        QString tipo_vg_datos_cliente::*dato;
    } datos[] = {
        {"documento", &tipo_vg_datos_cliente::documento_identificacion},
        {"nombre", &tipo_vg_datos_cliente::nombre},
        {"dirección", &tipo_vg_datos_cliente::direccion},
        {"ciudad", &tipo_vg_datos_cliente::ciudad},
        {"sector", &tipo_vg_datos_cliente::sector},
        {"correo", &tipo_vg_datos_cliente::email},
    };
    // Sin departamento, país ni id de cliente basta.
    EXPECT_TRUE(Tenemos_Todos_los_Datos(Cliente_Completo()));
    for (const auto &dato : datos) {
        tipo_vg_datos_cliente cliente = Cliente_Completo();
        (cliente.*dato.dato).clear();
        EXPECT_FALSE(Tenemos_Todos_los_Datos(cliente)) << dato.nombre;
    }
}

// The stored password is the hash of "clave buena". The navigation callbacks only count their
// calls, so no other window opens.
class Pantalla_Entrada : public ::testing::Test {
protected:
    void SetUp() override
    {
        vg_datos_cliente = Cliente_Completo();
        vg_datos_enviar_alertas.contraseña_alerta = Texto_Hash_Contraseña(QStringLiteral("clave buena"));
        ventana.Mostrar_Main = [this] { ++consolas; };
        ventana.Mostrar_Recoger_Datos_de_Cliente = [this] { ++datos_cliente; };
        // The return value tells the screen whether a tray icon is available. Tests change
        // hay_bandeja to take the path without a tray.
        ventana.Mostrar_Icono_Bandeja = [this] {
            ++bandejas;
            return hay_bandeja;
        };
        ventana.show();
    }

    void Escribir_e_Intro(const QString &clave)
    {
        entrada->setText(clave);
        QTest::keyClick(entrada, Qt::Key_Return);
    }

    TF_Entrada ventana;
    // These members are declared after ventana and so are initialised after it, which lets the
    // lookup find the controls by object name. Control records a test failure and returns null
    // when a control is missing.
    QLineEdit *entrada = Control<QLineEdit>(ventana, "E_Contraseña");
    QLabel *error = Control<QLabel>(ventana, "L_Error");
    int consolas = 0;
    int datos_cliente = 0;
    int bandejas = 0;
    bool hay_bandeja = true;
};

TEST_F(Pantalla_Entrada, Al_Mostrarse_Queda_Vacia_Y_Con_El_Foco_En_La_Clave)
{
    EXPECT_TRUE(entrada->text().isEmpty());
    EXPECT_EQ(entrada->echoMode(), QLineEdit::Password);
    EXPECT_EQ(ventana.focusWidget(), entrada);
    EXPECT_TRUE(error->isHidden());
}

// A wrong password shows the error, empties the field, puts the focus back on it and keeps the
// window open without opening anything else.
TEST_F(Pantalla_Entrada, Una_Clave_Erronea_Avisa_Y_Deja_La_Ventana)
{
    Escribir_e_Intro(QStringLiteral("clave mala"));
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Contraseña Errónea"));
    EXPECT_TRUE(entrada->text().isEmpty());
    EXPECT_EQ(ventana.focusWidget(), entrada);
    EXPECT_TRUE(ventana.isVisible());
    EXPECT_EQ(consolas + datos_cliente, 0);
}

// In each case both the stored hash and the typed text are set. The counters are reset and the
// window shown again, because a successful entry hides it.
TEST_F(Pantalla_Entrada, La_Clave_Buena_Lleva_A_La_Consola_O_A_Los_Datos_Que_Faltan)
{
    const struct {
        const char *nombre;
        QString guardada; // clave cuya suma está guardada
        QString escrita;
        bool con_boton;
        bool datos_completos;
    } casos[] = {
        {"clave buena con Intro", QStringLiteral("clave buena"), QStringLiteral("clave buena"), false, true},
        {"clave buena con el botón", QStringLiteral("clave buena"), QStringLiteral("clave buena"), true,
         true},
        {"sin contraseña guardada, Intro en vacío", QString(), QString(), false, true},
        {"faltan datos del cliente", QStringLiteral("clave buena"), QStringLiteral("clave buena"), false,
         false},
    };
    for (const auto &caso : casos) {
        // When guardada is null, the stored value is the hash of an empty password, so pressing
        // Enter on an empty field has to be accepted.
        vg_datos_enviar_alertas.contraseña_alerta = Texto_Hash_Contraseña(caso.guardada);
        vg_datos_cliente = Cliente_Completo();
        // Clearing the sector leaves the client incomplete, so a good password must open the
        // client data screen instead of the console.
        if (!caso.datos_completos)
            vg_datos_cliente.sector.clear();
        consolas = datos_cliente = 0;
        ventana.show();
        if (caso.con_boton) {
            entrada->setText(caso.escrita);
            QTest::mouseClick(Control<QPushButton>(ventana, "B_Aceptar"), Qt::LeftButton);
        } else {
            Escribir_e_Intro(caso.escrita);
        }
        // Exactly one of the two callbacks fires: the console when the data is complete, the data
        // screen when it is not.
        EXPECT_EQ(consolas, caso.datos_completos ? 1 : 0) << caso.nombre;
        EXPECT_EQ(datos_cliente, caso.datos_completos ? 0 : 1) << caso.nombre;
        EXPECT_FALSE(ventana.isVisible()) << caso.nombre;
        EXPECT_TRUE(entrada->text().isEmpty()) << caso.nombre;
    }
}

// Each click on the eye toggles the echo mode, from Password to Normal and back to Password.
TEST_F(Pantalla_Entrada, El_Ojo_Muestra_Y_Vuelve_A_Ocultar_La_Clave)
{
    auto *ojo = Control<QToolButton>(ventana, "B_Mostrar_Contraseña");
    EXPECT_EQ(ojo->toolTip(), QStringLiteral("ver clave acceso"));
    QTest::mouseClick(ojo, Qt::LeftButton);
    EXPECT_EQ(entrada->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(ojo, Qt::LeftButton);
    EXPECT_EQ(entrada->echoMode(), QLineEdit::Password);
}

// With a tray, Escape calls the tray callback and hides the window. Without one, the callback is
// still called (the count reaches 2), but the window is minimized instead.
TEST_F(Pantalla_Entrada, Escape_Lleva_A_La_Bandeja_O_Sin_Bandeja_A_La_Barra_De_Tareas)
{
    QTest::keyClick(entrada, Qt::Key_Escape);
    EXPECT_EQ(bandejas, 1);
    EXPECT_FALSE(ventana.isVisible());
    EXPECT_EQ(consolas + datos_cliente, 0);

    hay_bandeja = false;
    ventana.show();
    QTest::keyClick(entrada, Qt::Key_Escape);
    EXPECT_EQ(bandejas, 2);
    EXPECT_TRUE(ventana.isMinimized());
}

// Enter on a control other than the password field only moves the focus on to B_Aceptar and does
// not accept.
TEST_F(Pantalla_Entrada, Intro_Fuera_De_La_Clave_Pasa_Al_Siguiente_Control)
{
    auto *ojo = Control<QToolButton>(ventana, "B_Mostrar_Contraseña");
    ojo->setFocus();
    QTest::keyClick(ojo, Qt::Key_Return);
    EXPECT_EQ(ventana.focusWidget(), Control<QPushButton>(ventana, "B_Aceptar"));
    EXPECT_EQ(consolas + datos_cliente, 0);
}

TEST(Pantalla_Informacion, Muestra_Version_Y_Contacto_Y_Abre_La_Web)
{
    vg_ajustes_instalacion.telefonos_contacto = QStringLiteral("600 111 222");
    vg_ajustes_instalacion.correo_contacto = QStringLiteral("ayuda@orvalis.test");
    vg_ajustes_instalacion.web_contacto = QStringLiteral("https://www.orvalis.test");
    QStringList abiertos;
    int consolas = 0;
    // The second argument receives each link to open and records it. Returning true reports the
    // link as opened.
    TF_Informacion ventana({}, [&](const QString &enlace) {
        abiertos << enlace;
        return true;
    });
    ventana.Mostrar_Main = [&] { ++consolas; };
    ventana.show();
    // La versión del propio programa de prueba (3.0.0.0): mayor y compilación.
    EXPECT_EQ(Control<QLabel>(ventana, "L_Version")->text(), QStringLiteral("Versión 3.0"));
    EXPECT_EQ(Control<QLabel>(ventana, "L_Telefonos")->text(), QStringLiteral("600 111 222"));
    EXPECT_EQ(Control<QLabel>(ventana, "L_Correo")->text(), QStringLiteral("ayuda@orvalis.test"));
    EXPECT_EQ(Control<QLabel>(ventana, "L_Web")->text(), QStringLiteral("https://www.orvalis.test"));
    // The Image3 button opens the configured web address through that callback, exactly once.
    QTest::mouseClick(Control<QToolButton>(ventana, "Image3"), Qt::LeftButton);
    EXPECT_EQ(abiertos, QStringList{QStringLiteral("https://www.orvalis.test")});
    // Leaving hides the window and calls Mostrar_Main once.
    QTest::mouseClick(Control<QPushButton>(ventana, "B_Salir"), Qt::LeftButton);
    EXPECT_FALSE(ventana.isVisible());
    EXPECT_EQ(consolas, 1);
}

} // namespace
