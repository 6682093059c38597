" Tarnwell command files: *.twl in any case.
autocmd BufRead,BufNewFile *.[tT][wW][lL] setfiletype twl
