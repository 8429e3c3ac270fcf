#pragma once
// Lógica de la rejilla avanzada sin toolkit: celdas, tamaños y desplazamiento de la rejilla
// de texto, la tabla de selección propia, los valores marcados, el borrado de filas y
// columnas, el ajuste de tamaño, la ampliación al teclear y las decisiones de dibujo.
// TStringGridAvanzado pone encima el widget; las pruebas la usan sin él.

#include "Botones_Barra.h"
#include "Tipos_Componentes.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

enum TAlineacion_Vertical { avTop, avMiddle, avBottom };
enum TDatosOrden { tinteger, treal, tstring, tnone };
enum TDireccionOrden { tascendente, tdescendente };
enum TSeleccion { tunica, tmultiple };
enum TMarca_Celda { tninguna, tcirculo };
enum TTamaño_Marca_Celda { tpequeño, tmedio, tgrande };
enum TMejor_Calidad { tfoto_pequeña, tfoto_pequeña_halftone, tfoto_grande, tfoto_grande_halftone };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// Estado de dibujo de una celda.
struct tipo_estado_celda {
    bool seleccionada = false;
    bool enfocada = false;
    bool fija = false;
};

using TColorEvent = std::function<void(QObject *Sender, int ARow, int ACol, tipo_estado_celda AState,
                                       tipo_color &ABrush, tipo_fuente &AFont)>;
using TAlineacionEvent = std::function<void(QObject *Sender, int ARow, int ACol, tipo_estado_celda AState,
                                            tipo_alineacion_horizontal &alineacion_horizontal,
                                            TAlineacion_Vertical &alineacion_vertical, bool &wordwrap)>;
// `foto` sale vacía o con la imagen (un QImage en el widget); la rejilla se queda con ella.
using TFotoEvent = std::function<void(QObject *Sender, int ARow, int ACol, tipo_foto &foto,
                                      TMejor_Calidad &mejor_calidad, QString &texto)>;
using TClickBotonLetrasEvent = std::function<void(QObject *Sender)>;
using TClickBotonLetraEvent = std::function<void(QObject *Sender, QChar letra)>;
using TNotifyEvent = std::function<void(QObject *Sender)>;

// Rango de celdas con los cuatro extremos incluidos (columnas y filas).
struct tipo_rango_celdas {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const tipo_rango_celdas &) const = default;
};

struct tipo_ampliar_SG {
    bool reducir = false;
    qint16 altura_SG_inicial = 0;
    qint16 altura_SG_maxima = 0;
};

// Todo lo que hace falta para pintar una celda, en coordenadas relativas a la celda.
struct tipo_dibujo_celda {
    bool dibujar = true;
    int ancho = 0;
    int alto = 0;
    tipo_color fondo = _COLOR_BLANCO;
    tipo_fuente fuente;
    QString texto;
    tipo_rectangulo rect_texto;
    bool wordwrap = false;
    tipo_alineacion_horizontal alineacion = taLeftJustify;
    int texto_x = 0; // posición del texto en una línea (recortado a rect_texto)
    int texto_y = 0;
    bool marca = false;
    tipo_rectangulo rect_marca; // círculo: borde negro, relleno rojo
    tipo_color color_borde = _COLOR_AZUL;
    std::vector<tipo_rectangulo> lineas_borde; // líneas de 1 píxel del borde de selección
    // Celda de imagen
    bool es_foto = false;
    tipo_foto foto;
    tipo_rectangulo rect_foto; // vacío si no hay imagen que pintar
    bool halftone = false;
    QString pie;
    tipo_rectangulo rect_pie; // vacío si no hay pie
};

struct tipo_opciones_rejilla {
    bool lineas_fijas_verticales = true;
    bool lineas_fijas_horizontales = true;
    bool lineas_verticales = true;
    bool lineas_horizontales = true;
    bool seleccion_fila = false;
    bool seleccion_rango = true;
};

// Desplazamientos que pide el panel de botones.
enum tipo_desplazamiento {
    fila_arriba,
    fila_abajo,
    pagina_arriba,
    pagina_abajo,
    pagina_izquierda,
    pagina_derecha
};

class tipo_rejilla {
public:
    static constexpr int _INCREMENTO_AÑADIDO = 10;
    static constexpr int _MAXIMO_TAMAÑO_STRING = 200;
    static constexpr int _MARGEN_INICIAL_X = 1;
    static constexpr int _MARGEN_INICIAL_Y = 1;
    static constexpr int _ALTO_BARRA_HORIZONTAL = 19;
    static constexpr int _ANCHO_BARRA_VERTICAL = 17;
    static const QString _SEPARADOR;

    explicit tipo_rejilla(int columnas = 5, int filas = 5);
    virtual ~tipo_rejilla() = default;
    tipo_rejilla(const tipo_rejilla &) = delete;
    tipo_rejilla &operator=(const tipo_rejilla &) = delete;

    static QString Version() { return QStringLiteral("1.01"); }

    // ---- La rejilla de texto de base ----
    int ColCount() const { return columnas; }
    int RowCount() const { return int(filas.size()); }
    int FixedCols() const { return columnas_fijas; }
    int FixedRows() const { return filas_fijas; }
    void Set_ColCount(int valor);
    void Set_RowCount(int valor);
    void Set_FixedCols(int valor);
    void Set_FixedRows(int valor);

    QString Cells(int columna, int fila) const;
    void Set_Cells(int columna, int fila, const QString &texto);
    QStringList Fila(int fila) const;
    void Set_Fila(int fila, const QStringList &textos);

    // Anchos y altos se dan con la letra de diseño y se leen en píxeles, multiplicados por la
    // escala (la de la letra de la aplicación en el widget): las celdas crecen con su texto.
    int ColWidths(int columna) const;
    int RowHeights(int fila) const;
    void Set_ColWidths(int columna, int ancho);
    void Set_RowHeights(int fila, int alto);
    int DefaultColWidth() const { return Escalar(ancho_columna_defecto); }
    int DefaultRowHeight() const { return Escalar(alto_fila_defecto); }
    void Set_DefaultColWidth(int ancho); // todas las columnas
    void Set_DefaultRowHeight(int alto); // todas las filas
    double Escala() const { return escala; }
    void Set_Escala(double valor);
    int Escalar(int medida) const; // de diseño a píxeles; las ocultas (-1) siguen ocultas
    // Las barras de desplazamiento crecen con las celdas.
    int Ancho_Barra_Vertical() const { return Escalar(_ANCHO_BARRA_VERTICAL); }
    int Alto_Barra_Horizontal() const { return Escalar(_ALTO_BARRA_HORIZONTAL); }

    int Col() const { return columna_actual; }
    int Row() const { return fila_actual; }
    int TopRow() const { return fila_superior; }
    int LeftCol() const { return columna_izquierda; }
    void Set_TopRow(int fila);
    void Set_LeftCol(int columna);
    int VisibleRowCount() const;
    int VisibleColCount() const;
    tipo_rango_celdas Selection() const { return seleccion; }
    void Set_Selection(tipo_rango_celdas rango);

    // La plataforma pregunta si una celda puede ser la actual; si puede, se actualiza la
    // tabla de selección.
    bool SelectCell(int columna, int fila);
    // Hace actual una celda (como al pulsar en ella o asignar Col/Row) y ejecuta Click.
    void FocusCell(int columna, int fila);
    void Set_Row(int fila) { FocusCell(columna_actual, fila); }
    void Set_Col(int columna) { FocusCell(columna, fila_actual); }
    // Arrastre con el botón izquierdo sobre una rejilla con selección de rango.
    void Arrastrar_Seleccion(int columna, int fila);
    void Desplazar(tipo_desplazamiento desplazamiento);

    tipo_opciones_rejilla opciones;
    int GridLineWidth = 1;
    bool borde_simple = true;
    TScrollStyle ScrollBars = ssBoth;
    bool derecha_a_izquierda = false;
    tipo_color Color = _COLOR_BLANCO;
    tipo_color FixedColor = _COLOR_CARA_BOTON;
    tipo_fuente Font;

    // Geometría del control en su padre; el widget la toma de sí mismo.
    virtual QRect Geometria() const { return geometria; }
    virtual void Set_Geometria(const QRect &nueva) { geometria = nueva; }
    int Left() const { return Geometria().left(); }
    int Top() const { return Geometria().top(); }
    int Width() const { return Geometria().width(); }
    int Height() const { return Geometria().height(); }
    void Set_Width(int ancho) { Set_Geometria(QRect(Left(), Top(), ancho, Height())); }
    void Set_Height(int alto) { Set_Geometria(QRect(Left(), Top(), Width(), alto)); }
    void Set_Top(int arriba) { Set_Geometria(QRect(Left(), arriba, Width(), Height())); }
    int alto_pantalla = 0;
    int alto_padre = 0;
    // Área de celdas: el control sin borde ni barras.
    int Ancho_Cliente() const;
    int Alto_Cliente() const;
    // Rectángulo de una celda en el área de celdas; vacío si no está a la vista.
    tipo_rectangulo Rect_Celda(int columna, int fila) const;
    // Celda bajo un punto del área de celdas; false si no hay ninguna.
    bool Celda_en_Punto(int x, int y, int &columna, int &fila) const;
    int Maximo_TopRow() const;
    // Espacio de una columna o fila con su línea; las ocultas no ocupan nada.
    int Extension_Columna(int columna) const;
    int Extension_Fila(int fila) const;
    int Maximo_LeftCol() const;

    QObject *emisor = nullptr;         // el `Sender` de los eventos
    TNotifyEvent OnClick;              // el evento de pulsación de la plataforma
    std::function<void()> al_repintar; // repintar el control
    std::function<void()> al_traer_al_frente;
    std::function<void()> al_enfocar_control;        // dar el foco a ControlaEnfocar
    std::function<void()> al_cambiar_desplazamiento; // TopRow o LeftCol cambiados

    // ---- Propiedades publicadas ----
    tipo_color SelectedColor() const { return color_seleccion; }
    tipo_color SelectedColorBorder() const { return color_borde_seleccion; }
    const tipo_fuente &SelectedFont() const { return fuente_seleccion; }
    const tipo_fuente &FixedFont() const { return fuente_fija; }
    tipo_color FixedColorTitulo() const { return color_fijo_titulo; }
    const tipo_fuente &FixedFontTitulo() const { return fuente_fija_titulo; }
    bool UsarBordeSelectCell() const { return usar_borde_seleccion; }
    int AnchoBordeSelect() const { return ancho_borde_seleccion; }
    void Set_SelectedColor(tipo_color valor);
    void Set_SelectedColorBorder(tipo_color valor);
    void Set_SelectedFont(const tipo_fuente &valor);
    void Set_FixedFont(const tipo_fuente &valor);
    void Set_FixedColorTitulo(tipo_color valor);
    void Set_FixedFontTitulo(const tipo_fuente &valor);
    void Set_UsarBordeSelectCell(bool valor);
    void Set_AnchoBordeSelect(int valor);

    int ColumnaOrden() const { return columna_orden; }
    void Set_ColumnaOrden(int valor); // guarda y ordena
    TDatosOrden TipoDatoOrden = tnone;
    TDireccionOrden DireccionOrden = tascendente;
    int ColumnaBusqueda() const { return columna_busqueda; }
    void Set_ColumnaBusqueda(int valor);
    quint16 SaltoMinimoIzqDer = 1;
    quint16 SaltoMinimoArrAba = 1;
    TBotones_Barra Botones_Barra;
    TSeleccion TipoSeleccion() const { return tipo_seleccion; }
    void Set_TipoSeleccion(TSeleccion valor);
    bool AjustarTamaño() const { return false; }
    void Set_AjustarTamaño(bool valor);
    bool AjustarTamañoAbajo() const { return false; }
    void Set_AjustarTamañoAbajo(bool valor);
    bool AmpliarSG = false;
    TMarca_Celda MarcaCelda = tninguna;
    TTamaño_Marca_Celda TamañoMarcaCelda = tmedio;

    TColorEvent OnGetColorCelda;
    TAlineacionEvent OnGetAlineacionCelda;
    TFotoEvent OnGetFotoCelda;
    TColorEvent OnGetColorCeldaSelect;
    TColorEvent OnGetColorCeldaFija;
    TColorEvent OnGetColorIndicadorReg; // se guarda; la rejilla no lo lanza
    TClickBotonLetrasEvent OnClickLetras;
    TClickBotonLetraEvent OnClickLetra;

    // ---- Operaciones ----
    void Ajustar_Filas();
    void Borrar_SG(bool borrar_cabecera, bool borrar_columnas_fijas);
    void Eliminar_Fila(int fila_a_eliminar);
    void Eliminar_Columna(int columna_a_eliminar);
    void Borrar_Tabla_Seleccion();
    void Seleccionar_Rango(tipo_rango_celdas rect);
    bool Celda_Seleccionada(int columna, int fila) const;
    void Añadir_Celda_Marcada(const QString &valor);
    void Borrar_Celdas_Marcadas() { celdas_marcadas.clear(); }
    void Borrar_Celda_Marcada(const QString &valor);
    bool Celda_Marcada(const QString &valor) const { return celdas_marcadas.contains(valor); }
    int NUMERO_CELDAS_MARCADAS() const { return int(celdas_marcadas.size()); }
    void invalidatecolumna(int) { Repintar(); }
    void invalidatefila(int) { Repintar(); }
    int Ajustar_Seleccion_Columna(int columna_a_seleccionar);
    int Ajustar_Seleccion_Fila(int fila_a_seleccionar);

    // Ordenación, búsqueda y exportaciones (Rejilla_Orden, Rejilla_Busqueda, Rejilla_Exportar).
    void Buscar(int columna_donde_buscar, int desde_fila, const QString &texto, bool ejecutar_OnClick);
    QString Codigo_HTML(qint16 ancho_borde, QString &estilos_CSS, quint8 ampliar_fuentes_en_puntos);
    QString Texto_Portapapeles(int fila_inicial, int fila_final, int columna_inicial, int columna_final,
                               bool añadir_apostrofe_antes_de_campos) const;

    // ---- Sucesos del control ----
    void Tecla_Pulsada(QChar tecla, bool mayusculas_pulsada); // búsqueda al teclear
    virtual void Click();
    void Redimensionado(); // tras cambiar Width/Height desde fuera
    void Salir();          // pérdida del foco

    // Decisiones de dibujo de una celda con su rectángulo en el área de celdas.
    tipo_dibujo_celda Dibujo_Celda(int columna, int fila, tipo_rectangulo rect, tipo_estado_celda estado,
                                   const tipo_medidor &medidor);
    // Actualización de la tabla de selección; con -1, -1 se toma el rectángulo de selección.
    void Actualizar_Tabla_Seleccion(int columna, int fila);

    QString cadena_global_a_buscar;
    tipo_ampliar_SG ampliar_SG;
    bool primera_entrada = true;
    int columna_seleccion = 0;
    int fila_seleccion = 0;

protected:
    void Repintar() const;

private:
    bool Entrada_Tabla(int columna, int fila) const;
    void Poner_Entrada(int columna, int fila, bool valor);
    void Crecer_Tabla_Seleccion();
    bool Hay_Otra_Seleccionada(int columna, int fila, bool solo_filas) const;
    void Reducir_Ampliacion();
    void Ampliar_al_Teclear();
    QSize Tamaño_Contenido() const;
    int Fila_Buscada(int columna, int desde_fila, const QString &texto, bool limpiar) const;
    void Ir_a_Fila_Buscada(int fila_destino);
    void Ordenar();
    bool Hay_Vecina(int columna, int fila, int dc, int df) const;
    void Borde_Seleccion(tipo_dibujo_celda &dibujo, int columna, int fila) const;
    void Colocar_Texto(tipo_dibujo_celda &dibujo, TAlineacion_Vertical vertical,
                       const tipo_medidor &medidor) const;
    void Geometria_Foto(tipo_dibujo_celda &dibujo, const tipo_medidor &medidor, TMejor_Calidad calidad) const;
    void Ajustar_Actual();

    QRect geometria{0, 0, 320, 120};
    int columnas = 0;
    int columnas_fijas = 1;
    int filas_fijas = 1;
    std::vector<std::vector<QString>> filas; // [fila][columna]
    std::vector<int> anchos;
    std::vector<int> altos;
    int ancho_columna_defecto = 64;
    int alto_fila_defecto = 24;
    double escala = 1.0;
    int columna_actual = 1;
    int fila_actual = 1;
    int fila_superior = 1;
    int columna_izquierda = 1;
    tipo_rango_celdas seleccion{1, 1, 1, 1};
    tipo_rango_celdas ancla{1, 1, 1, 1};

    tipo_color color_seleccion = _COLOR_BLANCO;
    tipo_color color_borde_seleccion = _COLOR_AZUL;
    tipo_fuente fuente_seleccion{QStringLiteral("Arial"), 10, _COLOR_BLANCO};
    tipo_fuente fuente_fija;
    tipo_color color_fijo_titulo = _COLOR_CARA_BOTON;
    tipo_fuente fuente_fija_titulo;
    bool usar_borde_seleccion = true;
    int ancho_borde_seleccion = 2;
    int columna_orden = 0;
    int columna_busqueda = -1;
    TSeleccion tipo_seleccion = tunica;

    std::vector<std::vector<bool>> tabla_seleccion; // [columna][fila]
    QStringList celdas_marcadas;
};

// Comparación de líneas de ordenación: ordinal por unidades UTF-16, invertida cuando el primer
// carácter coincide y la primera línea empieza por "-". Devuelve <0, 0 o >0.
int ComparaUnicode(const QString &a, const QString &b);
