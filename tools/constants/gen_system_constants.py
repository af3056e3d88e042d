#!/usr/bin/env python3
"""Writes src/stdlib/system/system_constants.cpp: the constant table of the system
library. The languages and countries are numbered in list order (the numbers
are the values scripts store, so the lists only ever grow at the end); the
ERR_* names are read from src/base/error_codes.h.

    python3 tools/constants/gen_system_constants.py [--check]

--check compares the committed file with what this script writes and exits
with 1 when they differ (the test suite runs it)."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "src", "stdlib", "system", "system_constants.cpp")
ERRORS = os.path.join(ROOT, "src", "base", "error_codes.h")

LANGUAGES = [
    "ENGLISH", "GERMAN", "DUTCH", "ITALIAN", "FRENCH", "SPANISH", "PORTUGUESE", "SWEDISH",
    "DANISH", "FINNISH", "NORWEGIAN", "POLISH", "HUNGARIAN", "GREEK", "CZECH", "TURKISH",
    "CROATIAN", "RUSSIAN", "UNKNOWN", "ABKHAZIAN", "AFAR", "AFRIKAANS", "AKAN", "ALBANIAN",
    "AMHARIC", "ARABIC", "ARAGONESE", "ARMENIAN", "ASSAMESE", "AVARIC", "AVESTAN", "AYMARA",
    "AZERBAIJANI", "BAMBARA", "BASHKIR", "BASQUE", "BELARUSIAN", "BENGALI", "BIHARI", "BISLAMA",
    "BOSNIAN", "BRETON", "BULGARIAN", "BURMESE", "CATALAN", "CHAMORRO", "CHECHEN", "CHICHEWA",
    "CHINESE", "CHUVASH", "CORNISH", "CORSICAN", "CREE", "DIVEHI", "DZONGKHA", "ESPERANTO",
    "ESTONIAN", "EWE", "FAROESE", "FIJIAN", "FULAH", "GALICIAN", "GEORGIAN", "GREENLANDIC",
    "GUARANI", "GUJARATI", "HAITIAN", "HAUSA", "HEBREW", "HERERO", "HINDI", "HIRIMOTU",
    "INTERLINGUA", "INDONESIAN", "INTERLINGUE", "IRISH", "IGBO", "INUPIAQ", "IDO", "ICELANDIC",
    "INUKTITUT", "JAPANESE", "JAVANESE", "KANNADA", "KANURI", "KASHMIRI", "KAZAKH",
    "CENTRALKHMER", "KIKUYU", "KINYARWANDA", "KIRGHIZ", "KOMI", "KONGO", "KOREAN", "KURDISH",
    "KUANYAMA", "LATIN", "LUXEMBOURGISH", "GANDA", "LIMBURGAN", "LINGALA", "LAO", "LITHUANIAN",
    "LUBAKATANGA", "LATVIAN", "MANX", "MACEDONIAN", "MALAGASY", "MALAY", "MALAYALAM", "MALTESE",
    "MAORI", "MARATHI", "MARSHALLESE", "MONGOLIAN", "NAURU", "NAVAJO", "NORTHNDEBELE", "NEPALI",
    "NDONGA", "NORWEGIANBOKMAL", "NORWEGIANNYNORSK", "SICHUANYI", "SOUTHNDEBELE", "OCCITAN",
    "OJIBWA", "CHURCHSLAVIC", "OROMO", "ORIYA", "OSSETIAN", "PANJABI", "PALI", "PERSIAN",
    "PASHTO", "QUECHUA", "ROMANSH", "RUNDI", "ROMANIAN", "SANSKRIT", "SARDINIAN", "SINDHI",
    "NORTHERNSAMI", "SAMOAN", "SANGO", "SERBIAN", "GAELIC", "SHONA", "SINHALA", "SLOVAK",
    "SLOVENIAN", "SOMALI", "SOUTHERNSOTHO", "SUNDANESE", "SWAHILI", "SWATI", "TAMIL", "TELUGU",
    "TAJIK", "THAI", "TIGRINYA", "TIBETAN", "TURKMEN", "TAGALOG", "TSWANA", "TONGA", "TSONGA",
    "TATAR", "TWI", "TAHITIAN", "UIGHUR", "UKRAINIAN", "URDU", "UZBEK", "VENDA", "VIETNAMESE",
    "WALLOON", "WELSH", "WOLOF", "WESTERNFRISIAN", "XHOSA", "YIDDISH", "YORUBA", "ZHUANG",
    "ZULU"
]

COUNTRIES = [
    "UK", "USA", "AUSTRALIA", "BELGIUM", "BULGARIA", "BRAZIL", "CANADA", "CZECHREPUBLIC",
    "DENMARK", "GERMANY", "SPAIN", "FRANCE", "GREECE", "ITALY", "LIECHTENSTEIN", "LITHUANIA",
    "LUXEMBOURG", "HUNGARY", "MALTA", "MONACO", "NETHERLANDS", "NORWAY", "POLAND", "PORTUGAL",
    "ROMANIA", "RUSSIA", "SANMARINO", "SLOVAKIA", "SLOVENIA", "SWITZERLAND", "FINLAND",
    "SWEDEN", "TURKEY", "IRELAND", "AUSTRIA", "ICELAND", "ANDORRA", "UKRAINE", "UNKNOWN",
    "AFGHANISTAN", "ALANDISLANDS", "ALBANIA", "ALGERIA", "AMERICANSAMOA", "ANGOLA", "ANGUILLA",
    "ANTARCTICA", "ANTIGUAANDBARBUDA", "ARGENTINA", "ARMENIA", "ARUBA", "AZERBAIJAN", "BAHAMAS",
    "BAHRAIN", "BANGLADESH", "BARBADOS", "BELARUS", "BELIZE", "BENIN", "BERMUDA", "BHUTAN",
    "BOLIVIA", "BESISLANDS", "BOSNIAANDHERZEGOVINA", "BOTSWANA", "BOUVETISLAND", "BRUNEI",
    "BURKINAFASO", "BURUNDI", "CAMBODIA", "CAMEROON", "CAPEVERDE", "CAYMANISLANDS",
    "CENTRALAFRICANREPUBLIC", "CHAD", "CHILE", "CHINA", "CHRISTMASISLAND", "COCOSISLANDS",
    "COLOMBIA", "COMOROS", "CONGO", "COOKISLANDS", "COSTARICA", "IVORYCOAST", "CROATIA", "CUBA",
    "CURACAO", "CYPRUS", "DJIBOUTI", "DOMINICA", "DOMINICANREPUBLIC", "DRCONGO", "ECUADOR",
    "EGYPT", "ELSALVADOR", "EQUATORIALGUINEA", "ERITREA", "ESTONIA", "ETHIOPIA",
    "FALKLANDISLANDS", "FAROEISLANDS", "FIJI", "FRENCHGUIANA", "FRENCHPOLYNESIA", "GABON",
    "GAMBIA", "GEORGIA", "GHANA", "GIBRALTAR", "GREENLAND", "GRENADA", "GUADELOUPE", "GUAM",
    "GUATEMALA", "GUERNSEY", "GUINEA", "GUINEABISSAU", "GUYANA", "HAITI", "HOLYSEE", "HONDURAS",
    "HONGKONG", "INDIA", "INDONESIA", "IRAN", "IRAQ", "ISLEOFMAN", "ISRAEL", "JAMAICA", "JAPAN",
    "JERSEY", "JORDAN", "KAZAKHSTAN", "KENYA", "KIRIBATI", "NORTHKOREA", "SOUTHKOREA", "KUWAIT",
    "KYRGYZSTAN", "LAOS", "LATVIA", "LEBANON", "LESOTHO", "LIBERIA", "LIBYA", "MACAO",
    "MACEDONIA", "MADAGASCAR", "MALAWI", "MALAYSIA", "MALDIVES", "MALI", "MARSHALLISLANDS",
    "MARTINIQUE", "MAURITANIA", "MAURITIUS", "MAYOTTE", "MEXICO", "MICRONESIA", "MOLDOVA",
    "MONGOLIA", "MONTENEGRO", "MONTSERRAT", "MOROCCO", "MOZAMBIQUE", "MYANMAR", "NAMIBIA",
    "NAURU", "NEPAL", "NEWCALEDONIA", "NEWZEALAND", "NICARAGUA", "NIGER", "NIGERIA", "NIUE",
    "NORFOLKISLAND", "OMAN", "PAKISTAN", "PALAU", "PALESTINE", "PANAMA", "PAPUANEWGUINEA",
    "PARAGUAY", "PERU", "PHILIPPINES", "PITCAIRN", "PUERTORICO", "QATAR", "REUNION", "RWANDA",
    "SAINTBARTHELEMY", "SAINTHELENA", "SAINTKITTSANDNEVIS", "SAINTLUCIA", "SAINTVINCENT",
    "SAMOA", "SAOTOMEANDPRINCIPE", "SAUDIARABIA", "SENEGAL", "SERBIA", "SEYCHELLES",
    "SIERRALEONE", "SINGAPORE", "SOLOMONISLANDS", "SOMALIA", "SOUTHAFRICA", "SOUTHSUDAN",
    "SRILANKA", "SUDAN", "SURINAME", "SWAZILAND", "SYRIA", "TAIWAN", "TAJIKISTAN", "TANZANIA",
    "THAILAND", "TIMOR", "TOGO", "TONGA", "TRINIDADANDTOBAGO", "TUNISIA", "TURKMENISTAN",
    "TUVALU", "UGANDA", "UAE", "URUGUAY", "UZBEKISTAN", "VANUATU", "VENEZUELA", "VIETNAM",
    "YEMEN", "ZAMBIA"
]

# Fixed entries before the generated lists: (name, number) or (name, "text").
FIXED = [
    ("SECONDS", 0), ("MILLISECONDS", 1), ("TICKS", 2),
    ("DATEYEAR", 0), ("DATEMONTH", 1), ("DATEDAY", 2), ("DATETIME", 3),
    ("DATELOCALNATIVE", 0), ("DATELOCAL", 1), ("DATEUTC", 2),
    ("CHIPMEMORY", 0), ("FASTMEMORY", 1),
    ("NIL", 0), ("INTEGER", 1), ("LONG", 1), ("NUMBER", 2), ("STRING", 3), ("TABLE", 4),
    ("FUNCTION", 5), ("SHORT", 6), ("WORD", 6), ("BYTE", 7), ("USERDATA", 8),
    ("LIGHTUSERDATA", 9), ("THREAD", 10), ("FLOAT", 11), ("DOUBLE", 12),
    ("REQ_NORMAL", 0), ("REQ_MULTISELECT", 1), ("REQ_SAVEMODE", 2), ("REQ_HIDEICONS", 65536),
    ("REQICON_NONE", 0), ("REQICON_INFORMATION", 1), ("REQICON_ERROR", 2),
    ("REQICON_WARNING", 3), ("REQICON_QUESTION", 4),
    ("PRGTYPE_SCRIPT", 0), ("PRGTYPE_APPLET", 1), ("PRGTYPE_PROGRAM", 2),
    ("CLIPBOARD_EMPTY", 0), ("CLIPBOARD_TEXT", 1), ("CLIPBOARD_IMAGE", 2),
    ("CLIPBOARD_SOUND", 3), ("CLIPBOARD_UNKNOWN", 4),
    ("AMIGAICON_DISK", 1), ("AMIGAICON_DRAWER", 2), ("AMIGAICON_TOOL", 3), ("AMIGAICON_PROJECT", 4),
    ("AMIGAICON_NONE", "::none"), ("AMIGAICON_SHOW", "::show"), ("AMIGAICON_HIDE", "::hide"),
    ("AMIGAICON_SETTITLE", "::title"), ("AMIGAICON_SETPOSITION", "::setpos"),
    ("HKEY_CLASSES_ROOT", 0), ("HKEY_CURRENT_CONFIG", 1), ("HKEY_LOCAL_MACHINE", 2),
    ("HKEY_USERS", 3), ("HKEY_CURRENT_USER", 4),
    # A writable-looking field of 56 characters that nothing reads.
    ("PANTOMIME", "x" * 56),
]

PLUGINS = [
    ("PLUGINCAPS_CONVERT", 1), ("PLUGINCAPS_LIBRARY", 2), ("PLUGINCAPS_IMAGE", 4),
    ("PLUGINCAPS_ANIM", 8), ("PLUGINCAPS_SOUND", 16), ("PLUGINCAPS_VECTOR", 32),
    ("PLUGINCAPS_VIDEO", 64), ("PLUGINCAPS_SAVEIMAGE", 128), ("PLUGINCAPS_SAVEANIM", 256),
    ("PLUGINCAPS_SAVESAMPLE", 512), ("PLUGINCAPS_REQUIRE", 1024),
    ("PLUGINCAPS_DISPLAYADAPTER", 2048), ("PLUGINCAPS_TIMERADAPTER", 4096),
    ("PLUGINCAPS_REQUESTERADAPTER", 8192), ("PLUGINCAPS_FILEADAPTER", 16384),
    ("PLUGINCAPS_DIRADAPTER", 32768), ("PLUGINCAPS_AUDIOADAPTER", 65536),
    ("FILETYPE_IMAGE", 0), ("FILETYPE_ANIM", 1), ("FILETYPE_SOUND", 2), ("FILETYPE_VIDEO", 3),
    ("FILETYPEFLAGS_SAVE", 1), ("FILETYPEFLAGS_ALPHA", 2), ("FILETYPEFLAGS_QUALITY", 4),
    ("FILETYPEFLAGS_FPS", 8),
    # This player runs on Linux: PM_LINUX stands where the other build has PM_WINDOWS.
    ("PM_VERSION", 7), ("PM_REVISION", 1), ("PM_LINUX", 1), ("PM_LITTLE_ENDIAN", 1), ("PM_64BIT", 1),
]


def error_names():
    names = []
    pattern = re.compile(r"^\s*(ERR_[A-Z0-9_]+)\s*=\s*(\d+),")
    with open(ERRORS) as f:
        for line in f:
            m = pattern.match(line)
            if m and m.group(1) not in ("ERR_BUILTIN_LAST", "ERR_PLUGIN_FIRST"):
                names.append((m.group(1), int(m.group(2))))
    return names


def entry(name, value):
    if isinstance(value, str):
        return '    {"%s", "%s", 0},' % (name, value)
    return '    {"%s", nullptr, %d},' % (name, value)


def render():
    rows = [entry(n, v) for n, v in FIXED]
    rows += [entry("LANGUAGE_" + w, i) for i, w in enumerate(LANGUAGES)]
    rows += [entry("COUNTRY_" + w, i) for i, w in enumerate(COUNTRIES)]
    rows += [entry(n, v) for n, v in PLUGINS]
    rows += [entry(n, v) for n, v in error_names()]
    return ("// Written by tools/constants/gen_system_constants.py; edit that script, not this file.\n"
            "#include \"stdlib/system/system_library.h\"\n\n"
            "#include \"core/auxlib/auxlib.h\"\n\n"
            "const ConstantTable kSystemConstants[] = {\n" + "\n".join(rows) +
            "\n    {nullptr, nullptr, 0},\n};\n")


def main():
    text = render()
    if "--check" in sys.argv[1:]:
        with open(OUT) as f:
            same = f.read() == text
        if not same:
            print("%s is out of date: run %s" % (OUT, sys.argv[0]))
        sys.exit(0 if same else 1)
    with open(OUT, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
