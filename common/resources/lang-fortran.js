/*
 * Fortran language handler for google-code-prettify, used by the HTML logs
 * to colour Fortran source lines. Keywords are matched without regard to
 * case; comments are those of free source form ("!" to the end of the line).
 *
 * Use it with class="prettyprint lang-fortran" (or lang-f90, lang-f, ...).
 */
PR.registerLangHandler(
    PR.createSimpleLexer(
        [
            // Character constants with doubled quotes inside.
            [PR.PR_STRING, /^(?:'(?:[^'\r\n]|'')*(?:'|$)|"(?:[^"\r\n]|"")*(?:"|$))/, null, '\'"'],
            [PR.PR_PLAIN, /^\s+/, null, ' \r\n\t\u00a0'],
            // Free-form comments.
            [PR.PR_COMMENT, /^![^\r\n]*/, null, '!']
        ],
        [
            // Preprocessor lines.
            [PR.PR_DECLARATION, /^#[^\r\n]*/, null],
            // Logical constants and dotted operators.
            [PR.PR_LITERAL, /^\.(?:true|false)\.(?:_\w+)?/i, null],
            [PR.PR_KEYWORD, /^\.(?:and|or|not|eqv|neqv|eq|ne|lt|le|gt|ge)\./i, null],
            [PR.PR_TYPE, /^\b(?:integer|real|double\s*precision|double\s*complex|complex|character|logical|type|class|byte)\b/i, null],
            [PR.PR_KEYWORD, new RegExp('^\\b(?:' + [
                'abstract', 'allocatable', 'allocate', 'assign', 'assignment', 'associate', 'asynchronous',
                'backspace', 'bind', 'block', 'blockdata', 'call', 'case', 'close', 'codimension', 'common',
                'concurrent', 'contains', 'contiguous', 'continue', 'critical', 'cycle', 'data', 'deallocate',
                'default', 'deferred', 'dimension', 'do', 'elemental', 'else', 'elseif', 'elsewhere', 'end',
                'endblock', 'enddo', 'endfile', 'endfunction', 'endif', 'endinterface', 'endmodule',
                'endprogram', 'endselect', 'endsubroutine', 'endtype', 'endwhere', 'entry', 'enum',
                'enumerator', 'equivalence', 'error', 'exit', 'extends', 'external', 'file', 'final',
                'flush', 'forall', 'format', 'function', 'generic', 'go', 'goto', 'if', 'implicit', 'import',
                'impure', 'in', 'include', 'inout', 'inquire', 'intent', 'interface', 'intrinsic', 'kind',
                'len', 'lock', 'module', 'namelist', 'non_overridable', 'none', 'nopass', 'nullify', 'only',
                'open', 'operator', 'optional', 'out', 'parameter', 'pass', 'pause', 'pointer', 'print',
                'private', 'procedure', 'program', 'protected', 'public', 'pure', 'read', 'recursive',
                'result', 'return', 'rewind', 'save', 'select', 'sequence', 'stop', 'submodule',
                'subroutine', 'sync', 'target', 'then', 'to', 'unlock', 'use', 'value', 'volatile', 'wait',
                'where', 'while', 'write'
            ].join('|') + ')\\b', 'i'), null],
            // Numbers: integers, reals with e/d exponents, kind suffixes, BOZ constants.
            [PR.PR_LITERAL, /^(?:[bozBOZ](?:'[0-9a-fA-F]+'|"[0-9a-fA-F]+")|(?:\d+\.?\d*|\.\d+)(?:[eEdDqQ][+\-]?\d+)?(?:_\w+)?)/, null],
            [PR.PR_PLAIN, /^[a-z_$][\w$]*/i, null],
            [PR.PR_PUNCTUATION, /^(?:=>|::|\/\/|\*\*|==|\/=|<=|>=|[^\s\w'"!$])/, null]
        ]),
    ['fortran', 'f', 'for', 'ftn', 'f77', 'f90', 'f95', 'f03', 'f08']);
