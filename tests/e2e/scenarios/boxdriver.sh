# shellcheck shell=bash
# The box driver's own check: boxes of known styles from mbox.exe.
# Sourced by tests/e2e/run.sh; the language is tests/e2e/lang.sh.

# The box driver itself, on boxes whose style is known: it must tell the
# icons apart, list the buttons and press the one it is told.  mbox.exe has
# no manifest: its buttons are bevelled even where a visual style is on.
sc_box_driver() {
  desc "box driver reads caption, text, icon and buttons of known boxes and presses the answer"
  look bevelled
  program mbox 0x31 Note 'first line\n\nthird line'
  program mbox 0x21 Frage 'Weiter?'
  program mbox 0x30 '注意' 'ｾｯﾄｱｯﾌﾟ\n終了'
  program mbox 0x10 Stop 'hand'
  program mbox 0x40 Info 'asterisk'
  program mbox 0x4 - 'yes or no'
  answers ok,cancel,ok,ok,ok,no
  box Note $'first line\n\nthird line' exclamation 1,2 ok
  box Frage 'Weiter?' question 1,2 cancel
  box '注意' $'ｾｯﾄｱｯﾌﾟ\n終了' exclamation 1 ok
  box Stop hand hand 1 ok
  box Info asterisk asterisk 1 ok
  box Error 'yes or no' none 6,7 no
  event mbox 1
  event mbox 2
  event mbox 1
  event mbox 1
  event mbox 1
  event mbox 7
}

# The same box from a program whose manifest asks for version 6 of the
# common controls: the driver must see the visual style's flat buttons.
sc_box_driver_style() {
  desc "box driver tells a visual style's flat buttons (manifest with common controls 6) from bevelled ones"
  program mbox6 0x21 Frage 'Weiter?'
  answers cancel
  look flat
  box Frage 'Weiter?' question 1,2 cancel
  event mbox 2
}

SCENARIOS+=(
  box_driver box_driver_style
)
