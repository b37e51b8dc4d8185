#!/bin/sh
# Makes the seed corpus of the message-layout fuzzer (format in
# FuzzMesText.cpp): the window's default set-up with a quoted message, an
# empty input, huge settings, a long run of prohibited characters, a full
# unterminated text of lead bytes, and a room of one. Usage: make-seeds.sh OUTDIR
set -eu
out=$1
mkdir -p "$out"
# flags, left 8, top 8, right 645 (0x285), bottom 116, line 4, char 1, font 0, size 24, pen 8 8 36
defaults='\003\010\010\200\205\002\000\000\164\004\001\000\030\010\010\044'
quote='\201u\202\240\202\242\202\244\201B\201v'  # 「あいう。」
printf "$defaults"'\000\002''\001\010''\000\014'"$quote"'\002\005''\002\011''\001\013' > "$out/defaults"
: > "$out/empty"
printf '\003\377\377\377\377\177\377\377\377\377\177\200\000\000\000\200\377\377\377\377\177\377\377\377\377\177\377\377\377\377\177\000\377\377\377\377\177\000\000\000\377\377''\000\006'"$quote" > "$out/huge"
run='\201B\201B\201B\201B\201B\201B\201B\201B\201B\201B'
printf "$defaults"'\000\004''\000\240'"$run$run$run$run$run$run$run$run"'\001\011''\000\002AB' > "$out/kinsoku-run"
lead=$(printf '%0508d' 0 | tr 0 '\201')
{ printf "$defaults"'\000\002''\000\377'; printf '%s' "$lead"; printf '\002\377\006\000\003\377\377\377\377'; } > "$out/unterminated"
printf "$defaults"'\000\000''\000\006'"$quote"'\001\013' > "$out/room-one"
