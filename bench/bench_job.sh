# Sourced by the benchmark scripts.
# write_job <file> <folder> <backup mode>: a definition over one folder, all levels, "*.txt", one pair
# (needle -> pin, letter case kept), no questions, no file list, no statistics window; backup mode 1 =
# none, 2 = into BACKUP; dates and the archive attribute as the defaults have them.
write_job() {
    printf '[Directories]\r\nGridWidth=2\r\nGridHeight=1\r\nValue1=%s\r\nValue2=\xcb\xf9\xd3\xd0\r\n' "$2" >"$1"
    printf '[FileTypes]\r\nGridWidth=2\r\nGridHeight=1\r\nValue1=*.txt\r\nValue2=\r\n' >>"$1"
    printf '[ExcludeFileTypes]\r\nGridWidth=2\r\nGridHeight=0\r\n' >>"$1"
    printf '[Strings]\r\nGridWidth=3\r\nGridHeight=1\r\nValue1=needle\r\nValue2=pin\r\nValue3=c\r\n' >>"$1"
    printf '[Options]\r\nPreserveDateTime=1\r\nSetArchiveAttribute=1\r\nBackup=%s\r\n' "$3" >>"$1"
    printf 'PromptEachReplace=0\r\nShowFileList=0\r\nShowFinalStats=0\r\n' >>"$1"
}
