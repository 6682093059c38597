" Checks the generated vim syntax on command files: for each case the text at the match
" of a pattern (at \zs where the pattern has one) must have the syntax group named.
" Run as: vim -es -N -u NONE -i NONE --cmd "set rtp^=EDITORS/vim" -S vim_syntax.vim
" with g:files and g:output set; writes "passed" or the failures to g:output.

let s:cases = {
      \ 'DIR.TWL': [
      \   ['\%1l{', 'twlComment'],
      \   ['Each directory gets', 'twlComment'],
      \   ['counts are \zsREAL', 'twlComment'],
      \   ['^FUNCTION', 'twlKeyword'],
      \   ['caption : \zsSTRING', 'twlType'],
      \   ['\<length(', 'twlBuiltin'],
      \   ['STRPADRIGHT', 'twlHostFunction'],
      \   ['CURRENTDIR)', 'twlHostFunction'],
      \   ['^\s*\zsENDIF', 'twlKeyword'],
      \   ["WRITE('\\zs0", 'twlString'],
      \   ['files : \zs10', 'twlNumber'],
      \   ['column \zs:=', 'twlOperator'],
      \   ['directories + \zs1', 'twlNumber'],
      \ ],
      \ 'highlight.twl': [
      \   ['spans \zsIF', 'twlComment'],
      \   ["it''\\zss", 'twlString'],
      \   ['{ no remark', 'twlString'],
      \   ['\zs+ "say', 'twlOperator'],
      \   ['""\zsIF', 'twlString'],
      \   ['here\zs"', 'twlString'],
      \   ['1.5e-\zs3', 'twlNumber'],
      \   ['2E+\zs4', 'twlNumber'],
      \   ['POWER', 'twlOperatorWord'],
      \   ['(\zsNOT', 'twlOperatorWord'],
      \   ['<>', 'twlOperator'],
      \   ['>=', 'twlOperator'],
      \   ['\<inc(', 'twlProcedure'],
      \   ['inc(total_\zsif', ''],
      \   ['^\s*\zswriteln', 'twlKeyword'],
      \   ['^ENDPROC', 'twlKeyword'],
      \ ],
      \ }

filetype on
syntax on
let s:failures = []
for s:file in g:files
  execute 'edit ' . fnameescape(s:file)
  let s:name = fnamemodify(s:file, ':t')
  if &filetype !=# 'twl'
    call add(s:failures, s:name . ': filetype is "' . &filetype . '", not twl')
  endif
  for [s:pattern, s:group] in s:cases[s:name]
    call cursor(1, 1)
    let [s:line, s:column] = searchpos(s:pattern, 'cW')
    if s:line == 0
      call add(s:failures, s:name . ': pattern not found: ' . s:pattern)
      continue
    endif
    let s:found = synIDattr(synID(s:line, s:column, 1), 'name')
    if s:found !=# s:group
      call add(s:failures, printf('%s:%d:%d: %s is "%s", expected "%s"', s:name, s:line, s:column,
            \ s:pattern, s:found, s:group))
    endif
  endfor
endfor
call writefile(empty(s:failures) ? ['passed'] : s:failures, g:output)
qall!
