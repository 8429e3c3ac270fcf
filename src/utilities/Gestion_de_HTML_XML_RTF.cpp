/*
 * Turns plain text into HTML by replacing each character that has an entry in the fixed table of
 * 89 pairs with that entry's entity or tag. Indice builds a direct lookup array from the table on
 * its first call and keeps it. Convertir_Texto_a_HTML then walks the text once, one UTF-16 unit at
 * a time, and writes either the substitute or the character unchanged. When a character appears
 * twice in the table, the earlier entry wins.
 */
#include "Gestion_de_HTML_XML_RTF.h"

#include <array>

// Each pair is a UTF-16 code unit and its ASCII replacement; the largest code unit here, 0x2122,
// sets the size of the lookup index, so any new entry above it needs _MAYOR_CARACTER raised too.
const tipo_caracter_especial_html _CARACTERES_ESPECIALES_HTML[_NUMERO_CARACTERES_ESPECIALES_HTML] = {
    {QChar(0x000D), "<br>"},     {QChar(0x0020), "&nbsp;"},   {QChar(0x00A1), "&iexcl;"},
    {QChar(0x00A2), "&cent;"},   {QChar(0x00A3), "&pound;"},  {QChar(0x00A4), "&curren;"},
    {QChar(0x00A5), "&yen;"},    {QChar(0x00A7), "&sect;"},   {QChar(0x00A8), "&uml;"},
    {QChar(0x00A9), "&copy;"},   {QChar(0x00AA), "&ordf;"},   {QChar(0x00AB), "&laquo;"},
    {QChar(0x00AC), "&not;"},    {QChar(0x00AE), "&reg;"},    {QChar(0x00AF), "&macr;"},
    {QChar(0x00B0), "&deg;"},    {QChar(0x00B1), "&plusmn;"}, {QChar(0x00B4), "&acute;"},
    {QChar(0x00B5), "&micro;"},  {QChar(0x00B6), "&para;"},   {QChar(0x00B7), "&middot;"},
    {QChar(0x00B8), "&cedil;"},  {QChar(0x00BA), "&ordm;"},   {QChar(0x00BB), "&raquo;"},
    {QChar(0x00BF), "&iquest;"}, {QChar(0x00C0), "&Agrave;"}, {QChar(0x00C1), "&Aacute;"},
    {QChar(0x00C2), "&Acirc;"},  {QChar(0x00C3), "&Atilde;"}, {QChar(0x00C4), "&Auml;"},
    {QChar(0x00C5), "&Aring;"},  {QChar(0x00C6), "&AElig;"},  {QChar(0x00C7), "&Ccedil;"},
    {QChar(0x00C8), "&Egrave;"}, {QChar(0x00C9), "&Eacute;"}, {QChar(0x00CA), "&Ecirc;"},
    {QChar(0x00CB), "&Euml;"},   {QChar(0x00CC), "&Igrave;"}, {QChar(0x00CD), "&Iacute;"},
    {QChar(0x00CE), "&Icirc;"},  {QChar(0x00CF), "&Iuml;"},   {QChar(0x00D1), "&Ntilde;"},
    {QChar(0x00D2), "&Ograve;"}, {QChar(0x00D3), "&Oacute;"}, {QChar(0x00D4), "&Ocirc;"},
    {QChar(0x00D5), "&Otilde;"}, {QChar(0x00D6), "&Ouml;"},   {QChar(0x00D8), "&Oslash;"},
    {QChar(0x00D9), "&Ugrave;"}, {QChar(0x00DA), "&Uacute;"}, {QChar(0x00DB), "&Ucirc;"},
    {QChar(0x00DC), "&Uuml;"},   {QChar(0x00DF), "&szlig;"},  {QChar(0x00E0), "&agrave;"},
    {QChar(0x00E1), "&aacute;"}, {QChar(0x00E2), "&acirc;"},  {QChar(0x00E3), "&atilde;"},
    {QChar(0x00E4), "&auml;"},   {QChar(0x00E5), "&aring;"},  {QChar(0x00E6), "&aelig;"},
    {QChar(0x00E7), "&ccedil;"}, {QChar(0x00E8), "&egrave;"}, {QChar(0x00E9), "&eacute;"},
    {QChar(0x00EA), "&ecirc;"},  {QChar(0x00EB), "&euml;"},   {QChar(0x00EC), "&igrave;"},
    {QChar(0x00ED), "&iacute;"}, {QChar(0x00EE), "&icirc;"},  {QChar(0x00EF), "&iuml;"},
    {QChar(0x00F1), "&ntilde;"}, {QChar(0x00F2), "&ograve;"}, {QChar(0x00F3), "&oacute;"},
    {QChar(0x00F4), "&ocirc;"},  {QChar(0x00F5), "&otilde;"}, {QChar(0x00F6), "&ouml;"},
    {QChar(0x00F7), "&divide;"}, {QChar(0x00F8), "&oslash;"}, {QChar(0x00F9), "&ugrave;"},
    {QChar(0x00FA), "&uacute;"}, {QChar(0x00FB), "&ucirc;"},  {QChar(0x00FC), "&uuml;"},
    {QChar(0x00FF), "&yuml;"},   {QChar(0x20AB), "&dong;"},   {QChar(0x2022), "&bull;"},
    {QChar(0x20AC), "&euro;"},   {QChar(0x2122), "&trade;"},  {QChar(0x0022), "&quot;"},
    {QChar(0x003C), "&lt;"},     {QChar(0x003E), "&gt;"},
};

namespace {
// Índice directo por carácter; se queda con la primera entrada de la tabla para cada uno.
constexpr int _MAYOR_CARACTER = 0x2122;

// The function-local static is built once, on first use, and shared by every later call; it holds
// 0x2123 (8483) pointers so that any code unit up to 0x2122 is found by plain indexing.
const std::array<const char *, _MAYOR_CARACTER + 1> &Indice()
{
    static const auto indice = [] {
        // Value-initialisation leaves every slot null, and a null slot means the character passes
        // through unchanged.
        std::array<const char *, _MAYOR_CARACTER + 1> tabla{};
        // A slot is written only while it is still null, so a duplicate later in the table cannot
        // overwrite the first substitute.
        for (const auto &entrada : _CARACTERES_ESPECIALES_HTML)
            if (!tabla[entrada.caracter.unicode()])
                tabla[entrada.caracter.unicode()] = entrada.sustituto;
        return tabla;
    }();
    return indice;
}
} // namespace

// Reserving the input size is only a lower bound, because substitutes are longer than the
// characters they replace; for example "a<b\r" becomes "a&lt;b<br>".
QString Convertir_Texto_a_HTML(const QString &texto)
{
    const auto &indice = Indice();
    QString resultado;
    resultado.reserve(texto.size());
    for (const QChar caracter : texto) {
        // Code units above 0x2122, such as surrogate halves (0xD800 and up), skip the index and
        // are copied as they are, so pairs outside the BMP stay intact.
        const char *sustituto = caracter.unicode() <= _MAYOR_CARACTER ? indice[caracter.unicode()] : nullptr;
        if (sustituto)
            resultado += QLatin1String(sustituto);
        else
            resultado += caracter;
    }
    return resultado;
}
