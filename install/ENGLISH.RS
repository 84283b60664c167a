; Caption translations: one section per window or list, key = the German
; caption without blanks and punctuation, value = the translated caption.
[MAIN]
Aufträge=Orders
Adressen=Addresses
Lager=Stock
FestTexte=Fixed texts
Stammdaten=Master data
OPListe=Open items
Anlegen=&New
Bearbeiten=&Edit
Speichern=&Save
Abbrechen=&Cancel
Löschen=&Delete
Drucken=&Print
Suchen=&Search
Beenden=E&xit

[TZeb_ExitForm]
Kalvorixbeenden=Quit Kalvorix
KalvorixsollzurWartungszweckenbeendetwerden=Kalvorix is to be closed for maintenance
HinweisandenAdministratorsenden=Send a note to the administrator
Beendenabbrechen=Cancel quitting
jetztbeenden=Quit now

[TPasswordInput]
Passworteingabe=Password
Passwort=Password
OK=OK
Abbrechen=Cancel

[TSetupForm]
Einstellungen=Settings
